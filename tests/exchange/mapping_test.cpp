// The mapping between our kinds and vCard, CSV and LDIF: every record comes back as itself through
// each format, and a foreign card's values land in their fields or in the notes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/cp1252.h"
#include "exchange/csv_contacts.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/ldif_mapping.h"
#include "exchange/storable_text.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"
#include "exchange/vobject_runner.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;

Record Make(RecordKind kind, std::vector<std::pair<const char*, std::string>> values,
            std::string notes = {}) {
  Record r{kind, std::vector<std::string>(Kind(kind).fields.size()), std::move(notes)};
  const auto names = Kind(kind).fields;
  for (const auto& [field, value] : values)
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::string_view(names[i]) == field) r.fields[i] = value;
  return r;
}

// What import makes of one exported record, in the file's Windows-1252.
Record Back(const std::string& exported, ExportFormat format) {
  ForeignContact contact;
  std::string problem;
  if (!ExportHeader(format).empty()) {
    CsvContactReader reader(MemorySource(exported));
    EXPECT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact) << problem;
  } else if (format == ExportFormat::Ldif) {
    LdifReader reader(MemorySource(exported));
    LdifEntry entry;
    EXPECT_EQ(reader.Next(entry, problem), LdifReader::Result::Entry) << problem;
    std::vector<std::string> leftOut;
    const auto card = CardOfEntry(entry, true, leftOut, problem);
    EXPECT_TRUE(card && leftOut.empty()) << problem;
    if (card) contact = ContactOfCard(*card);
    EXPECT_EQ(reader.Next(entry, problem), LdifReader::Result::End);
  } else {
    VCardReader reader(MemorySource(exported));
    VCard card;
    EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
    contact = ContactOfCard(card);
    EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::End);
  }
  // As import stores it.
  std::string why;
  const std::optional<Record> stored = StorableContact(contact, why);
  EXPECT_TRUE(stored) << why;
  return stored.value_or(Record{});
}

std::string Csv(const Record& r) { return CsvHeader() + ExportRecord(r, ExportFormat::Csv); }

// What Outlook's and Google's layouts keep of a record that has a name: every value, trimmed
// as another program's file is read, though not every place. They have one nick name column
// and telephone columns of their own types, so nick names and voice telephones come back in
// their order but from the first place. (Records without a name: CsvLayouts tests.)
Record KeptByCsvLayout(const Record& r) {
  Record kept = r;
  for (std::string& v : kept.fields) {
    const std::size_t first = v.find_first_not_of(' ');
    v = first == std::string::npos ? "" : v.substr(first, v.find_last_not_of(' ') + 1 - first);
  }
  const auto packed = [&](std::initializer_list<const char*> fields) {
    std::vector<std::string> values;
    for (const char* f : fields)
      if (std::string& v = kept.fields[FieldIndex(r.kind, f)]; !v.empty()) values.push_back(std::move(v));
    std::size_t k = 0;
    for (const char* f : fields) kept.fields[FieldIndex(r.kind, f)] = k < values.size() ? values[k++] : "";
  };
  if (r.kind == RecordKind::Person) packed({"nick1", "nick2", "nick3"});
  packed({"phone1", "phone2"});
  return kept;
}

bool HasName(const Record& r) {
  if (r.kind == RecordKind::Site) return false;
  const auto field = [&](const char* name) { return r.fields[FieldIndex(r.kind, name)]; };
  return r.kind == RecordKind::Company ? !field("Name1").empty()
                                       : !field("lastname1").empty() || !field("firstname1").empty();
}

const std::vector<Record>& RoundTripRecords() {
  static const std::vector<Record> records = {
      Make(RecordKind::Person, {}),
      Make(RecordKind::Person, {{"lastname1", "Lindqvist"}, {"firstname1", "Maren"}, {"nick1", "Mare"},
                                {"dob1", "1984-03-09"}, {"address1", "12, Harbour Road; West"},
                                {"apt1", "Flat 3"}, {"city1", "Portsmouth"}, {"state1", "Hants"},
                                {"country1", "UK"}, {"zip1", "PO1 2AB"}, {"phone1", "+44 23 9200 0147"},
                                {"phone2", "07700 900123"}, {"fax1", "+44 23 9200 0148"},
                                {"title1", "Harbour master"}, {"company1", "Port, Ltd"},
                                {"email1", "maren@example.org"}, {"ws1", "https://example.org/a,b"}},
           "First line\r\nsecond; with \\ backslash\r\n\r\nafter an empty line"),
      // Only the later of two places filled: the empty first keeps its place.
      Make(RecordKind::Person, {{"lastname1", "Oda"}, {"phone2", "555"}, {"nick3", "Third"}}),
      Make(RecordKind::Person, {{"nick2", "Second"}, {"dob1", "sometime in May"}}),
      // No name: the full name is the company, and the card stays a Person.
      Make(RecordKind::Person, {{"company1", "Acme"}}),
      Make(RecordKind::Person, {{"firstname1", "  spaced  "}, {"email1", "x@example.com"}}),
      Make(RecordKind::Person, {{"lastname1", "M\xFCller"}, {"firstname1", "\xC9mile"},
                                {"city1", "K\xF6ln \x80 \x9C"}}),  // ü É ö € œ
      Make(RecordKind::Company, {{"Name1", "Nordic Ferries AB"}, {"address1", "Kaj 1"},
                                 {"city1", "G\xF6teborg"}, {"phone2", "031-1"}, {"fax1", "031-2"},
                                 {"email1", "info@example.com"}, {"ws1", "www.example.com"}},
           "Ferries"),
      Make(RecordKind::Company, {}),
      Make(RecordKind::Company, {{"phone1", "1"}}),
      Make(RecordKind::Site, {{"Name1", "Archive, old"}, {"Address1", "ftp://ftp.example.org/pub;x"}},
           "mirror\r\nof the archive"),
      Make(RecordKind::Site, {{"Address1", "http://example.net/"}}),
  };
  return records;
}

class RoundTrip : public ::testing::TestWithParam<ExportFormat> {};

TEST_P(RoundTrip, EveryRecordComesBackAsItself) {
  for (const Record& r : RoundTripRecords()) {
    const bool layout = GetParam() == ExportFormat::CsvOutlook || GetParam() == ExportFormat::CsvGoogle;
    if (layout && !HasName(r)) continue;
    const std::string exported = ExportHeader(GetParam()) + ExportRecord(r, GetParam());
    const Record back = Back(exported, GetParam());
    const Record want = layout ? KeptByCsvLayout(r) : r;
    EXPECT_EQ(back.kind, want.kind) << exported;
    EXPECT_EQ(back.fields, want.fields) << exported;
    EXPECT_EQ(back.notes, want.notes) << exported;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(ExportFormat::VCard3, ExportFormat::VCard4, ExportFormat::Csv,
                                           ExportFormat::CsvOutlook, ExportFormat::CsvGoogle,
                                           ExportFormat::Ldif));

// An independent reader takes every card we export and finds in it the values we wrote: what
// vobject_check.py prints of each card equals its properties as our own reader sees them.
// (vobject reads vCard 3.0 only.)
TEST(Export, VobjectReadsEveryExportedCard) {
  for (const ExportFormat format : {ExportFormat::VCard3}) {
    std::string exported, expected;
    for (const Record& r : RoundTripRecords()) {
      const std::string card = ExportRecord(r, format);
      exported += card;
      VCardReader reader(MemorySource(card));
      VCard read;
      std::string problem;
      ASSERT_EQ(reader.Next(read, problem), VCardReader::Result::Card);
      std::vector<std::string> lines = {"VERSION\t" + read.version};
      // vobject takes a NICKNAME list's first item only (it reads "a,b" as "a").
      for (const VProperty& p : read.properties)
        lines.push_back(p.name + "\t" +
                        (p.name == "NICKNAME" ? EscapeText(SplitValue(p.value, ',').front()) : p.value));
      std::sort(lines.begin(), lines.end());
      for (const std::string& line : lines) expected += line + "\n";
      expected += "--\n";
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvane-export-" + std::to_string(getpid()) + ".vcf")).string();
    std::ofstream(path, std::ios::binary) << exported;
    bool ok = false;
    const std::string reading = testing::VobjectReading(path, ok);
    std::filesystem::remove(path);
    ASSERT_TRUE(ok) << reading;
    EXPECT_EQ(reading, expected);
  }
}

TEST(Export, MarksTheKindAndTheDateOfBirthForEachVersion) {
  const Record company = Make(RecordKind::Company, {{"Name1", "Acme"}});
  EXPECT_THAT(ExportRecord(company, ExportFormat::VCard3), HasSubstr("\r\nX-ABSHOWAS:COMPANY\r\n"));
  EXPECT_THAT(ExportRecord(company, ExportFormat::VCard4), HasSubstr("\r\nKIND:org\r\n"));
  EXPECT_THAT(ExportRecord(company, ExportFormat::VCard3), HasSubstr("\r\nN:;;;;\r\nFN:Acme\r\nORG:Acme\r\n"));
  const Record site = Make(RecordKind::Site, {{"Name1", "S"}, {"Address1", "http://s/"}});
  EXPECT_THAT(ExportRecord(site, ExportFormat::VCard3), HasSubstr("\r\nX-TOLVANE-KIND:site\r\n"));
  const Record dated = Make(RecordKind::Person, {{"dob1", "19840309"}});
  EXPECT_THAT(ExportRecord(dated, ExportFormat::VCard3), HasSubstr("\r\nBDAY:19840309\r\n"));
  const Record free = Make(RecordKind::Person, {{"dob1", "9 March"}});
  EXPECT_THAT(ExportRecord(free, ExportFormat::VCard3), HasSubstr("\r\nX-TOLVANE-DOB:9 March\r\n"));
  EXPECT_THAT(ExportRecord(free, ExportFormat::VCard4), HasSubstr("\r\nBDAY;VALUE=text:9 March\r\n"));
  EXPECT_THAT(ExportRecord(free, ExportFormat::VCard3), ::testing::Not(HasSubstr("BDAY")));
}

// A foreign card and what import makes of it.
struct ForeignCase {
  const char* name;
  const char* card;
  RecordKind kind;
  std::vector<std::pair<const char*, std::string>> fields;
  std::string notes;
};

const ForeignCase kForeign[] = {
    {"three phones, two mails, two addresses",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;Q;Dr.;\r\nFN:Dr. Jane Q Doe\r\n"
     "TEL;TYPE=WORK:1\r\nTEL;TYPE=FAX:2\r\nTEL;TYPE=CELL,PREF:3\r\nTEL;TYPE=HOME:4\r\n"
     "EMAIL:a@x\r\nEMAIL;TYPE=WORK:b@x\r\nADR;TYPE=HOME:;;1 Main;Town;;123;\r\n"
     "ADR;TYPE=WORK:;;2 Side;City;;;\r\nANNIVERSARY:2001-01-01\r\nNOTE:hello\\nthere\r\nEND:VCARD\r\n",
     RecordKind::Person,
     {{"lastname1", "Doe"}, {"firstname1", "Jane"}, {"phone1", "3"}, {"phone2", "1"},
      {"fax1", "2"}, {"email1", "a@x"}, {"address1", "1 Main"}, {"city1", "Town"}, {"zip1", "123"}},
     "hello\r\nthere\r\nMiddle name: Q\r\nName prefix: Dr.\r\nPhone (home): 4\r\n"
     "E-mail (work): b@x\r\nAddress (work): ; ; 2 Side; City\r\nAnniversary: 2001-01-01\r\n"
     "Types: Phone 1 (cell, pref); Phone 2 (work)"},
    {"an Apple label names the extra value",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Ann;;;\r\nitem1.EMAIL:first@x\r\nitem2.EMAIL:second@x\r\n"
     "item2.X-ABLabel:_$!<Other>!$_\r\nEND:VCARD\r\n",
     RecordKind::Person, {{"lastname1", "Roe"}, {"firstname1", "Ann"}, {"email1", "first@x"}},
     "E-mail (Other): second@x"},
    {"a full name that says more than N",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Poe;Ed;;;\r\nFN:The Raven\r\nNICKNAME:a,b,c,d\r\nEND:VCARD\r\n",
     RecordKind::Person,
     {{"lastname1", "Poe"}, {"firstname1", "Ed"}, {"nick1", "a"}, {"nick2", "b"}, {"nick3", "c"}},
     "Full name: The Raven\r\nNickname: d"},
    {"only a full name",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Mom\r\nTEL;CELL:555\r\nEND:VCARD\r\n",
     RecordKind::Person, {{"lastname1", "Mom"}, {"phone1", "555"}}, "Types: Phone 1 (cell)"},
    {"an organization without names is a Company",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Acme\r\nORG:Acme;Sales\r\nTITLE:Boss\r\n"
     "TEL;TYPE=WORK:1\r\nEND:VCARD\r\n",
     RecordKind::Company, {{"Name1", "Acme"}, {"phone1", "1"}},
     "Department: Sales\r\nTitle: Boss"},
    {"a 4.0 organization with a tel: URI",
     "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Org One\r\nTEL;VALUE=uri:tel:+1-555\r\nEND:VCARD\r\n",
     RecordKind::Company, {{"Name1", "Org One"}, {"phone1", "+1-555"}}, ""},
    {"a name and a web address is a Site",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Example\r\nURL:http://example.org/\r\nEND:VCARD\r\n",
     RecordKind::Site, {{"Name1", "Example"}, {"Address1", "http://example.org/"}}, ""},
    {"a picture is left out, a PO box kept",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Pix;;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
     "ADR:PB 7;;Road;;;;\r\nX-CUSTOM:kept\r\nEND:VCARD\r\n",
     RecordKind::Person, {{"lastname1", "Pix"}, {"address1", "Road"}},
     "PO box: PB 7\r\nX-CUSTOM: kept"},
};

TEST(Import, ForeignCardsKeepEveryValue) {
  for (const ForeignCase& c : kForeign) {
    SCOPED_TRACE(c.name);
    VCardReader reader(MemorySource(c.card));
    VCard card;
    std::string problem;
    ASSERT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
    const ForeignContact contact = ContactOfCard(card);
    const Record want = Make(c.kind, c.fields, c.notes);
    EXPECT_EQ(contact.record.kind, want.kind);
    EXPECT_EQ(contact.record.fields, want.fields);
    EXPECT_EQ(contact.record.notes, want.notes);
  }
}

TEST(Import, APictureIsNamedAsLeftOut) {
  VCardReader reader(MemorySource(kForeign[7].card));
  VCard card;
  std::string problem;
  ASSERT_EQ(reader.Next(card, problem), VCardReader::Result::Card);
  EXPECT_THAT(ContactOfCard(card).leftOut, ::testing::ElementsAre("PHOTO left out"));
}

TEST(StorableText, TransliteratesOnlyWhatWindows1252Lacks) {
  const StorableText kept = ToStorableText("Ren\xC3\xA9 \xE2\x82\xAC", false);  // René €
  ASSERT_TRUE(kept.bytes);
  EXPECT_EQ(*kept.bytes, "Ren\xE9 \x80");
  EXPECT_FALSE(kept.transliterated);

  const std::string greek = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xC3\xA9";  // Αθήνα é
  const StorableText refused = ToStorableText(greek, false);
  EXPECT_FALSE(refused.bytes);
  EXPECT_EQ(refused.offending, "\xCE\x91");
  const StorableText latin = ToStorableText(greek, true);
  ASSERT_TRUE(latin.bytes);
  EXPECT_TRUE(latin.transliterated);
  EXPECT_EQ(*latin.bytes, "Athena \xE9");  // the é stays an é
}

// Our own kind property names the kind in any case, before anything the card holds suggests.
TEST(VCardKind, OurKindPropertyNamesEachKindInAnyCase) {
  const struct {
    const char* value;
    RecordKind kind;
  } cases[] = {{"person", RecordKind::Person}, {"COMPANY", RecordKind::Company},
               {"Site", RecordKind::Site}, {"site", RecordKind::Site}};
  for (const auto& c : cases) {
    const std::string text = std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nX-TOLVANE-KIND:") + c.value +
                             "\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nORG:Acme\r\nEND:VCARD\r\n";
    VCardReader reader(MemorySource(text));
    VCard card;
    std::string problem;
    ASSERT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
    EXPECT_EQ(ContactOfCard(card).record.kind, c.kind) << c.value;
  }
}

}  // namespace
}  // namespace tolvane
