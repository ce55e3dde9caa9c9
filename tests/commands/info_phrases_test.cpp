// What the information windows show: the record's fields composed into phrases by the rules
// of View (full stops, ", " between nick names, " or " between phone numbers, the apartment
// after the address, "?" for a missing city, state or country, e-mail and web site as
// stored), as one table of records and the texts of their value labels; then the same texts
// in the real windows, converted from the file's Windows-1252 bytes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <map>
#include <vector>

#include "commands/info_windows.h"
#include "text/info_phrases.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using testing::PrintTo;

// The record's lines after the marker line, by the name of the field each holds.
const std::map<RecordKind, std::vector<std::string>> kLines = {
    {RecordKind::Person, {"lastname1", "firstname1", "nick1", "nick2", "nick3", "dob1", "address1", "apt1",
                          "city1", "state1", "country1", "zip1", "phone1", "phone2", "fax1", "title1",
                          "company1", "email1", "ws1"}},
    {RecordKind::Company, {"Name1", "address1", "apt1", "city1", "state1", "country1", "zip1", "phone1",
                           "phone2", "fax1", "email1", "ws1"}},
    {RecordKind::Site, {"Name1", "Address1"}},
};

// The value labels, top to bottom, with what each shows for a record of empty fields.
using Shown = std::vector<std::pair<std::string, std::string>>;
const std::map<RecordKind, Shown> kEmptyShown = {
    {RecordKind::Person, {{"Name1", "."}, {"aka", ""}, {"dob", ""}, {"address", ""}, {"cspc", "?, ?, ?."},
                          {"zip", ""}, {"phone", ""}, {"fax", ""}, {"job", ""}, {"company", ""}, {"email", ""},
                          {"website", ""}}},
    {RecordKind::Company, {{"name", "."}, {"address", ""}, {"cspc", "?, ?, ?."}, {"zip", ""}, {"phone", ""},
                           {"fax", ""}, {"email", ""}, {"website", ""}}},
    {RecordKind::Site, {{"name", "."}, {"address", "."}}},
};

using Values = std::map<std::string, std::string>;

Record RecordOf(RecordKind kind, const Values& fields, std::string notes = {}) {
  const std::vector<std::string>& lines = kLines.at(kind);
  Record record{kind, std::vector<std::string>(lines.size()), std::move(notes)};
  for (const auto& [name, value] : fields) {
    const auto line = std::find(lines.begin(), lines.end(), name);
    if (line == lines.end()) ADD_FAILURE() << "no field " << name;
    else record.fields[static_cast<std::size_t>(line - lines.begin())] = value;
  }
  return record;
}

// Every value label of the kind, in order, with the case's texts in place of the empty ones.
Shown Expected(RecordKind kind, const Values& shown) {
  Shown all = kEmptyShown.at(kind);
  for (auto& [label, text] : all) {
    const auto it = shown.find(label);
    if (it != shown.end()) text = it->second;
  }
  return all;
}

struct PhraseCase {
  const char* name;
  RecordKind kind;
  Values fields;  // by field name; the others are empty
  Values shown;   // by value label; the others show what they show for empty fields
};

constexpr RecordKind Person = RecordKind::Person, Company = RecordKind::Company, Site = RecordKind::Site;

const PhraseCase kCases[] = {
    // Person: the name.
    {"PersonEmpty", Person, {}, {}},
    {"FirstAndLastName", Person, {{"firstname1", "John"}, {"lastname1", "Smith"}}, {{"Name1", "John Smith."}}},
    {"BlankFirstAndLastName", Person, {{"firstname1", " "}, {"lastname1", " "}}, {{"Name1", "   ."}}},
    {"OnlyFirstName", Person, {{"firstname1", "John"}}, {{"Name1", "John."}}},
    {"OnlyLastName", Person, {{"lastname1", "Smith"}}, {{"Name1", "Smith."}}},
    {"BlankFirstName", Person, {{"firstname1", " "}}, {{"Name1", " ."}}},
    {"NameEndingInFullStop", Person, {{"lastname1", "Jr."}}, {{"Name1", "Jr.."}}},
    // Nick names: ", " before the second and third, also when nothing stands before them.
    {"OnlyFirstNick", Person, {{"nick1", "Jo"}}, {{"aka", "Jo."}}},
    {"OnlySecondNick", Person, {{"nick2", "Bo"}}, {{"aka", ", Bo."}}},
    {"OnlyThirdNick", Person, {{"nick3", "Cy"}}, {{"aka", ", Cy."}}},
    {"FirstAndThirdNick", Person, {{"nick1", "Jo"}, {"nick3", "Cy"}}, {{"aka", "Jo, Cy."}}},
    {"SecondAndThirdNick", Person, {{"nick2", "Bo"}, {"nick3", "Cy"}}, {{"aka", ", Bo, Cy."}}},
    {"AllNicks", Person, {{"nick1", "Jo"}, {"nick2", "Bo"}, {"nick3", "Cy"}}, {{"aka", "Jo, Bo, Cy."}}},
    {"BlankFirstNick", Person, {{"nick1", " "}}, {{"aka", " ."}}},
    // Plain values with a full stop when not empty; a blank counts as set.
    {"DateOfBirth", Person, {{"dob1", "1970-01-01"}}, {{"dob", "1970-01-01."}}},
    {"BlankDateOfBirth", Person, {{"dob1", " "}}, {{"dob", " ."}}},
    {"PersonZipFaxTitleCompany", Person,
     {{"zip1", "50667"}, {"fax1", "555-0199"}, {"title1", "Engineer"}, {"company1", "Acme"}},
     {{"zip", "50667."}, {"fax", "555-0199."}, {"job", "Engineer."}, {"company", "Acme."}}},
    // The address with the apartment after three blanks.
    {"OnlyAddress", Person, {{"address1", "1 Main St"}}, {{"address", "1 Main St."}}},
    {"AddressAndApartment", Person, {{"address1", "1 Main St"}, {"apt1", "4B"}},
     {{"address", "1 Main St   Apt. # 4B."}}},
    {"ApartmentWithoutAddress", Person, {{"apt1", "4B"}}, {{"address", "   Apt. # 4B."}}},
    // City, state and country, "?" for each that is empty, always with a full stop.
    {"CityStateCountry", Person, {{"city1", "K\xF6ln"}, {"state1", "NRW"}, {"country1", "Germany"}},
     {{"cspc", "K\xF6ln, NRW, Germany."}}},
    {"OnlyCountry", Person, {{"country1", "Germany"}}, {{"cspc", "?, ?, Germany."}}},
    {"OnlyCity", Person, {{"city1", "Paris"}}, {{"cspc", "Paris, ?, ?."}}},
    {"OnlyState", Person, {{"state1", "Texas"}}, {{"cspc", "?, Texas, ?."}}},
    {"BlankCity", Person, {{"city1", " "}}, {{"cspc", " , ?, ?."}}},
    {"QuestionMarkAsCity", Person, {{"city1", "?"}, {"state1", "?"}}, {{"cspc", "?, ?, ?."}}},
    // Phone numbers: " or " before the second, also when nothing stands before it.
    {"OnlyFirstPhone", Person, {{"phone1", "555-0100"}}, {{"phone", "555-0100."}}},
    {"OnlySecondPhone", Person, {{"phone2", "555-0101"}}, {{"phone", " or 555-0101."}}},
    {"BothPhones", Person, {{"phone1", "555-0100"}, {"phone2", "555-0101"}}, {{"phone", "555-0100 or 555-0101."}}},
    // E-mail address and web site exactly as stored, never with a full stop.
    {"EmailAndWebSite", Person, {{"email1", "john@example.org"}, {"ws1", "example.org/john"}},
     {{"email", "john@example.org"}, {"website", "example.org/john"}}},
    {"EmailAndWebSiteEndingInFullStop", Person, {{"email1", "a."}, {"ws1", " "}},
     {{"email", "a."}, {"website", " "}}},
    {"MarkupShownAsText", Person, {{"lastname1", "<b>Bold</b>"}, {"ws1", "&amp;"}},
     {{"Name1", "<b>Bold</b>."}, {"website", "&amp;"}}},
    // Every field of a Person at once, each in its own line of the record.
    {"PersonAllFields", Person,
     {{"lastname1", "L"}, {"firstname1", "F"}, {"nick1", "N1"}, {"nick2", "N2"}, {"nick3", "N3"}, {"dob1", "D"},
      {"address1", "A"}, {"apt1", "AP"}, {"city1", "C"}, {"state1", "S"}, {"country1", "CO"}, {"zip1", "Z"},
      {"phone1", "P1"}, {"phone2", "P2"}, {"fax1", "FX"}, {"title1", "T"}, {"company1", "CM"}, {"email1", "E"},
      {"ws1", "W"}},
     {{"Name1", "F L."}, {"aka", "N1, N2, N3."}, {"dob", "D."}, {"address", "A   Apt. # AP."}, {"cspc", "C, S, CO."},
      {"zip", "Z."}, {"phone", "P1 or P2."}, {"fax", "FX."}, {"job", "T."}, {"company", "CM."}, {"email", "E"},
      {"website", "W"}}},

    // Company: the name always with a full stop, the rest as for a Person.
    {"CompanyEmpty", Company, {}, {}},
    {"CompanyName", Company, {{"Name1", "Acme"}}, {{"name", "Acme."}}},
    {"BlankCompanyName", Company, {{"Name1", " "}}, {{"name", " ."}}},
    {"CompanyApartmentWithoutAddress", Company, {{"apt1", "12"}}, {{"address", "   Apt. # 12."}}},
    {"CompanyAddressAndApartment", Company, {{"address1", "1 Road"}, {"apt1", "12"}},
     {{"address", "1 Road   Apt. # 12."}}},
    {"CompanyOnlyState", Company, {{"state1", "Texas"}}, {{"cspc", "?, Texas, ?."}}},
    {"CompanyZipAndFaxInTheirRows", Company, {{"zip1", "75001"}, {"fax1", "555-0123"}},
     {{"zip", "75001."}, {"fax", "555-0123."}}},
    {"CompanyOnlySecondPhone", Company, {{"phone2", "555-0124"}}, {{"phone", " or 555-0124."}}},
    {"CompanyAllFields", Company,
     {{"Name1", "N"}, {"address1", "A"}, {"apt1", "AP"}, {"city1", "C"}, {"state1", "S"}, {"country1", "CO"},
      {"zip1", "Z"}, {"phone1", "P1"}, {"phone2", "P2"}, {"fax1", "FX"}, {"email1", "E."}, {"ws1", "W"}},
     {{"name", "N."}, {"address", "A   Apt. # AP."}, {"cspc", "C, S, CO."}, {"zip", "Z."}, {"phone", "P1 or P2."},
      {"fax", "FX."}, {"email", "E."}, {"website", "W"}}},

    // Site: name and address always with a full stop, so an empty address shows ".".
    {"SiteEmpty", Site, {}, {}},
    {"SiteNameAndAddress", Site, {{"Name1", "Manuals"}, {"Address1", "docs/index"}},
     {{"name", "Manuals."}, {"address", "docs/index."}}},
    {"SiteBlankAddress", Site, {{"Address1", " "}}, {{"address", " ."}}},
};

class InfoPhrases : public ::testing::TestWithParam<PhraseCase> {};

// The rows name fields of their kind, every one of them: with each field holding its own
// name, each name shows in some row (a row naming no field of its kind throws).
TEST(InfoPhrasesTables, EveryFieldOfEachKindIsShownByARowThatNamesIt) {
  for (const KindInfo& kind : Kinds()) {
    const Record record{kind.kind, {kind.fields.begin(), kind.fields.end()}, {}};
    std::vector<InfoRow> rows;
    ASSERT_NO_THROW(rows = InfoRows(record)) << kind.digit;
    for (const char* field : kind.fields) {
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                              [field](const InfoRow& row) { return row.text.find(field) != std::string::npos; }))
          << field << " of kind " << kind.digit;
    }
  }
}

TEST_P(InfoPhrases, ComposeTheValueLabels) {
  const PhraseCase& c = GetParam();
  Shown rows;
  for (const InfoRow& row : InfoRows(RecordOf(c.kind, c.fields))) rows.emplace_back(row.value, row.text);
  EXPECT_EQ(rows, Expected(c.kind, c.shown));
}

// The windows show the same texts, exactly, each on one line.
TEST_P(InfoPhrases, AreWhatTheWindowShows) {
  const PhraseCase& c = GetParam();
  const std::unique_ptr<InfoWindow> window = MakeInfoWindow(RecordOf(c.kind, c.fields), nullptr);
  for (const auto& [name, text] : Expected(c.kind, c.shown)) {
    SCOPED_TRACE(name);
    const auto* label = Control<QLabel>(window.get(), name.c_str());
    EXPECT_EQ(label->text(), QString::fromLatin1(text));
    EXPECT_EQ(label->width(), label->sizeHint().width());
  }
}

INSTANTIATE_TEST_SUITE_P(View, InfoPhrases, ::testing::ValuesIn(kCases), testing::ByName());

// The file's bytes are Windows-1252: the window shows their characters, the upper half and
// the five undefined bytes included, in the value labels and in the notes memo.
TEST(InfoWindowText, ShowsTheBytesAsWindows1252Characters) {
  const Record record = RecordOf(Person,
                                 {{"firstname1", "Ren\xE9"},
                                  {"lastname1", "M\xFCller"},
                                  {"nick1", "\x80"},
                                  {"city1", "Z\xFCrich"},
                                  {"company1", "Caf\xE9 \x9D"},
                                  {"email1", "ren\xE9@example.org"},
                                  {"ws1", "\x93quoted\x94"}},
                                 "Gr\xFC\xDF" "e\r\n\x81 and \xA0");
  Tinfo_1 window(nullptr, record);
  const std::pair<const char*, QString> shown[] = {
      {"Name1", "Ren\u00E9 M\u00FCller."},
      {"aka", "\u20AC."},
      {"cspc", "Z\u00FCrich, ?, ?."},
      {"company", "Caf\u00E9 \u009D."},
      {"email", "ren\u00E9@example.org"},
      {"website", "\u201Cquoted\u201D"},
  };
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLabel>(&window, name)->text(), text) << name;
  const auto* notes = Control<QPlainTextEdit>(&window, "notes1");
  EXPECT_EQ(notes->document()->toRawText(), QString("Gr\u00FC\u00DFe\u2029\u0081 and \u00A0"));
}

// A single notes line fills the memo alone, with no empty line after it.
TEST(InfoWindowText, ASingleNotesLineIsTheWholeMemo) {
  Tinfo_3 window(nullptr, RecordOf(Site, {{"Name1", "Manuals"}}, "only line"));
  const auto* notes = Control<QPlainTextEdit>(&window, "notes1");
  EXPECT_EQ(notes->toPlainText(), "only line");
  EXPECT_EQ(notes->document()->blockCount(), 1);
}

}  // namespace
}  // namespace tolvane
