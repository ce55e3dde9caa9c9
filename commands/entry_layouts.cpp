// The layouts of the three entry dialogs, in pixels of the client area: each window whole in
// its one table. The fields come in their kind's order (the tab order); each edit is named by
// the label made before it, but the three nicknames, which share one label, by their number.
#include "commands/entry_dialogs.h"
#include "text/captions.h"
#include "text/kind_names.h"

namespace tolvane {
namespace {

constexpr FontSpec kFormFont{Face::SansSerif, 11};
constexpr FontSpec kLabelFont{Face::SansSerif, 16};

// The labels that only the entry dialogs show; the others are the View window's captions
// (text/captions.h).
constexpr char kLastName[] = "Last Name:";
constexpr char kFirstName[] = "First Name:";
constexpr char kNickNames[] = "Nick Names:";
constexpr char kApartment[] = "Apt. #:";
constexpr char kCity[] = "City:";
constexpr char kState[] = "State/Province:";
constexpr char kCountry[] = "Country";
constexpr char kZipCode[] = "Zip/Postal Code";
constexpr char kPhone[] = "Phone #:";
constexpr char kAlternatePhone[] = "Alternate Phone #:";
constexpr char kFax[] = "Fax #:";
constexpr char kNameOrTitle[] = "Name/Title:";
constexpr char kNotesLabel[] = "Description/Comments/Notes:";
constexpr const char* kOwnCaptions[] = {kLastName, kFirstName, kNickNames, kApartment, kCity,
                                        kState,    kCountry,   kZipCode,   kPhone,     kAlternatePhone,
                                        kFax,      kNameOrTitle, kNotesLabel};
// A Person's and a Company's dialog is titled with its kind's name; a Site's says what a Site
// may be.
constexpr char kSiteTitle[] = "Web Site, Ftp Site...";

constexpr ControlSpec Label(const char* name, int left, int top, const char* text) {
  return {ControlType::Label, name, left, top, 0, 20, text, kLabelFont};
}
constexpr ControlSpec Edit(const char* field, int left, int top, int width, const char* name = "") {
  return {ControlType::Edit, field, left, top, width, 21, name};
}
constexpr ControlSpec Bevel(int height) { return {ControlType::Bevel, "Bevel1", 8, 8, 593, height}; }
constexpr ControlSpec Notes(int top) { return {ControlType::Memo, kNotesName, 16, top, 577, 81}; }
constexpr ControlSpec Ok(int top) {
  return {ControlType::Button, "SpeedButton1", 96, top, 145, 41, "Ok", kButtonFont, Glyph::Ok};
}
constexpr ControlSpec Cancel(int top) {
  return {ControlType::Button, "SpeedButton2", 368, top, 145, 41, "Cancel", kButtonFont, Glyph::Cancel};
}

constexpr ControlSpec kPerson[] = {
    Bevel(337),
    Label("Label1", 16, 16, kLastName),                   Edit("lastname1", 104, 16, 193),
    Label("Label2", 312, 16, kFirstName),                 Edit("firstname1", 400, 16, 193),
    Label("Label3", 16, 40, kNickNames),                  Edit("nick1", 112, 40, 73, "Nick name 1"),
    Edit("nick2", 192, 40, 73, "Nick name 2"),            Edit("nick3", 272, 40, 73, "Nick name 3"),
    Label("Label5", 360, 40, caption::kDateOfBirth),      Edit("dob1", 464, 40, 129),
    Label("Label4", 16, 64, caption::kAddress),           Edit("address1", 88, 64, 369),
    Label("aptnum1", 472, 64, kApartment),                Edit("apt1", 528, 64, 65),
    Label("Label6", 16, 88, kCity),                       Edit("city1", 56, 88, 105),
    Label("Label7", 176, 88, kState),                     Edit("state1", 288, 88, 105),
    Label("Label8", 408, 88, kCountry),                   Edit("country1", 472, 88, 121),
    Label("Label17", 16, 112, kZipCode),                  Edit("zip1", 136, 112, 121),
    Label("Label13", 352, 112, kPhone),                   Edit("phone1", 424, 112, 169),
    Label("Label14", 16, 136, kAlternatePhone),           Edit("phone2", 160, 136, 169),
    Label("Label15", 368, 136, kFax),                     Edit("fax1", 424, 136, 169),
    Label("Label10", 16, 160, caption::kJobTitle),        Edit("title1", 88, 160, 137),
    Label("Label9", 240, 160, caption::kCompany),         Edit("company1", 320, 160, 273),
    Label("Label11", 16, 184, caption::kEmail),           Edit("email1", 136, 184, 457),
    Label("Label12", 16, 208, caption::kWebSite),         Edit("ws1", 96, 208, 497),
    Label("Label16", 16, 232, kNotesLabel),               Notes(256),
    Ok(352),                                              Cancel(352),
};

constexpr ControlSpec kCompany[] = {
    Bevel(289),
    Label("Label1", 16, 16, caption::kName),              Edit("Name1", 72, 16, 521),
    Label("Label2", 16, 40, caption::kAddress),           Edit("address1", 88, 40, 369),
    Label("aptnum1", 472, 40, kApartment),                Edit("apt1", 528, 40, 65),
    Label("Label6", 16, 64, kCity),                       Edit("city1", 56, 64, 105),
    Label("Label7", 176, 64, kState),                     Edit("state1", 288, 64, 105),
    Label("Label8", 408, 64, kCountry),                   Edit("country1", 472, 64, 121),
    Label("Label17", 16, 88, kZipCode),                   Edit("zip1", 136, 88, 121),
    Label("Label13", 352, 88, kPhone),                    Edit("phone1", 424, 88, 169),
    Label("Label14", 16, 112, kAlternatePhone),           Edit("phone2", 160, 112, 169),
    Label("Label15", 376, 112, kFax),                     Edit("fax1", 424, 112, 169),
    Label("Label11", 16, 136, caption::kEmail),           Edit("email1", 136, 136, 457),
    Label("Label12", 16, 160, caption::kWebSite),         Edit("ws1", 96, 160, 497),
    Label("Label16", 16, 184, kNotesLabel),               Notes(208),
    Ok(305),                                              Cancel(305),
};

constexpr ControlSpec kSite[] = {
    Bevel(169),
    Label("Label1", 16, 16, kNameOrTitle),                Edit("Name1", 104, 16, 489),
    Label("Label2", 16, 40, caption::kAddress),           Edit("Address1", 88, 40, 505),
    Label("Label16", 16, 64, kNotesLabel),                Notes(88),
    Ok(184),                                              Cancel(184),
};

}  // namespace

std::span<const ControlSpec> EntryLayout(RecordKind kind) {
  switch (kind) {
    case RecordKind::Person: return kPerson;
    case RecordKind::Company: return kCompany;
    case RecordKind::Site: break;
  }
  return kSite;
}

std::span<const char* const> EntryOnlyCaptions() { return kOwnCaptions; }

Tadd::Tadd(QWidget* owner)
    : EntryDialog(owner, RecordKind::Person, {"add", KindName(RecordKind::Person), 609, 401, kFormFont},
                  EntryLayout(RecordKind::Person)) {}

Tadd2::Tadd2(QWidget* owner)
    : EntryDialog(owner, RecordKind::Company, {"add2", KindName(RecordKind::Company), 609, 353, kFormFont},
                  EntryLayout(RecordKind::Company)) {}

Tadd3::Tadd3(QWidget* owner)
    : EntryDialog(owner, RecordKind::Site, {"add3", kSiteTitle, 609, 233, kFormFont}, EntryLayout(RecordKind::Site)) {}

std::unique_ptr<EntryDialog> MakeEntryDialog(RecordKind kind, QWidget* owner) {
  switch (kind) {
    case RecordKind::Person: return std::make_unique<Tadd>(owner);
    case RecordKind::Company: return std::make_unique<Tadd2>(owner);
    case RecordKind::Site: return std::make_unique<Tadd3>(owner);
  }
  return nullptr;
}

}  // namespace tolvane
