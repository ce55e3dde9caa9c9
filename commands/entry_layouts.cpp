// The layouts of the three entry dialogs, in pixels of the client area.
#include "commands/entry_dialogs.h"

namespace tolvane {
namespace {

constexpr const char* kNotesLabel = "Description/Comments/Notes:";

constexpr FieldSpec kPersonFields[] = {
    {"lastname1", 104, 16, 193, 21, "Last Name:", "Label1", 16, 16},
    {"firstname1", 400, 16, 193, 21, "First Name:", "Label2", 312, 16},
    {"nick1", 112, 40, 73, 21, "Nick Names:", "Label3", 16, 40},
    {"nick2", 192, 40, 73, 21, "Nick Names:", nullptr, 0, 0},
    {"nick3", 272, 40, 73, 21, "Nick Names:", nullptr, 0, 0},
    {"dob1", 464, 40, 129, 21, "Date Of Birth:", "Label5", 360, 40},
    {"address1", 88, 64, 369, 21, "Address:", "Label4", 16, 64},
    {"apt1", 528, 64, 65, 21, "Apt. #:", "aptnum1", 472, 64},
    {"city1", 56, 88, 105, 21, "City:", "Label6", 16, 88},
    {"state1", 288, 88, 105, 21, "State/Province:", "Label7", 176, 88},
    {"country1", 472, 88, 121, 21, "Country", "Label8", 408, 88},
    {"zip1", 136, 112, 121, 21, "Zip/Postal Code", "Label17", 16, 112},
    {"phone1", 424, 112, 169, 21, "Phone #:", "Label13", 352, 112},
    {"phone2", 160, 136, 169, 21, "Alternate Phone #:", "Label14", 16, 136},
    {"fax1", 424, 136, 169, 21, "Fax #:", "Label15", 368, 136},
    {"title1", 88, 160, 137, 21, "Job Title:", "Label10", 16, 160},
    {"company1", 320, 160, 273, 21, "Company:", "Label9", 240, 160},
    {"email1", 136, 184, 457, 21, "E-Mail Address:", "Label11", 16, 184},
    {"ws1", 96, 208, 497, 21, "Web Site:", "Label12", 16, 208},
    {"notes1", 16, 256, 577, 81, kNotesLabel, "Label16", 16, 232},
};

constexpr FieldSpec kCompanyFields[] = {
    {"Name1", 72, 16, 521, 21, "Name:", "Label1", 16, 16},
    {"address1", 88, 40, 369, 21, "Address:", "Label2", 16, 40},
    {"apt1", 528, 40, 65, 21, "Apt. #:", "aptnum1", 472, 40},
    {"city1", 56, 64, 105, 21, "City:", "Label6", 16, 64},
    {"state1", 288, 64, 105, 21, "State/Province:", "Label7", 176, 64},
    {"country1", 472, 64, 121, 21, "Country", "Label8", 408, 64},
    {"zip1", 136, 88, 121, 21, "Zip/Postal Code", "Label17", 16, 88},
    {"phone1", 424, 88, 169, 21, "Phone #:", "Label13", 352, 88},
    {"phone2", 160, 112, 169, 21, "Alternate Phone #:", "Label14", 16, 112},
    {"fax1", 424, 112, 169, 21, "Fax #:", "Label15", 376, 112},
    {"email1", 136, 136, 457, 21, "E-Mail Address:", "Label11", 16, 136},
    {"ws1", 96, 160, 497, 21, "Web Site:", "Label12", 16, 160},
    {"notes1", 16, 208, 577, 81, kNotesLabel, "Label16", 16, 184},
};

constexpr FieldSpec kSiteFields[] = {
    {"Name1", 104, 16, 489, 21, "Name/Title:", "Label1", 16, 16},
    {"Address1", 88, 40, 505, 21, "Address:", "Label2", 16, 40},
    {"notes1", 16, 88, 577, 81, kNotesLabel, "Label16", 16, 64},
};

constexpr FontSpec kFormFont{Face::SansSerif, 11};

}  // namespace

Tadd::Tadd(QWidget* owner)
    : EntryDialog(owner, RecordKind::Person,
                  {{"add", "Person", 609, 401, kFormFont}, 337, 352, kPersonFields}) {}

Tadd2::Tadd2(QWidget* owner)
    : EntryDialog(owner, RecordKind::Company,
                  {{"add2", "Company", 609, 353, kFormFont}, 289, 305, kCompanyFields}) {}

Tadd3::Tadd3(QWidget* owner)
    : EntryDialog(owner, RecordKind::Site,
                  {{"add3", "Web Site, Ftp Site...", 609, 233, kFormFont}, 169, 184, kSiteFields}) {}

std::unique_ptr<EntryDialog> MakeEntryDialog(RecordKind kind, QWidget* owner) {
  switch (kind) {
    case RecordKind::Person: return std::make_unique<Tadd>(owner);
    case RecordKind::Company: return std::make_unique<Tadd2>(owner);
    case RecordKind::Site: return std::make_unique<Tadd3>(owner);
  }
  return nullptr;
}

}  // namespace tolvane
