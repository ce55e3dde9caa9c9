// The notes form: which lines stand for a card's properties, how their values are written and
// read, and that a record's lines in that form go out as the properties they stand for and
// come back as the same bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/notes_form.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct LineCase {
  const char* line;
  const char* property;  // nullptr: not in the form
  int component;
  std::vector<std::string> types;
  std::string label;
  std::vector<std::string> parts;
};

const LineCase kLines[] = {
    {"Phone: 555", "TEL", -1, {}, "", {"555"}},
    {"Phone (work, cell): +49 30 1", "TEL", -1, {"work", "cell"}, "", {"+49 30 1"}},
    {"Phone (WORK): 1", "TEL", -1, {"work"}, "", {"1"}},
    {"E-mail (home, B\xC3\xBCro): a@b", "EMAIL", -1, {"home"}, "B\xC3\xBCro", {"a@b"}},
    {"E-mail (my (old) one): x@y", "EMAIL", -1, {}, "my (old) one", {"x@y"}},
    {"Address (work): ; ; Kaj 1; G\xC3\xB6teborg", "ADR", -1, {"work"}, "", {"", "", "Kaj 1", "G\xC3\xB6teborg"}},
    {"Address: 1 Main St\\; rear; Town", "ADR", -1, {}, "", {"1 Main St; rear", "Town"}},
    {"Address: an old line, with commas", "ADR", -1, {}, "", {"an old line, with commas"}},
    {"Categories: a, b\\, c", "CATEGORIES", -1, {}, "", {"a", "b, c"}},
    {"Skype: typed.one", "X-SKYPE", -1, {}, "", {"typed.one"}},
    {"X-FOO: bar; baz", "X-FOO", -1, {}, "", {"bar; baz"}},
    {"Address label: 1 Main St\\nTown\\\\East", "LABEL", -1, {}, "", {"1 Main St\nTown\\East"}},
    {"Middle name: Quentin", "N", 2, {}, "", {"Quentin"}},
    {"PO box: 7; 8", "ADR", 0, {}, "", {"7; 8"}},
    {"Department: Sales", "ORG", 1, {}, "", {"Sales"}},
    {"Phone:555", nullptr, 0, {}, "", {}},
    {"phone: 555", nullptr, 0, {}, "", {}},
    {"Phone (): 555", nullptr, 0, {}, "", {}},
    {"Phone (work: 555", nullptr, 0, {}, "", {}},
    {"PS: call back", nullptr, 0, {}, "", {}},
    // Words a line of one's own notes begins with are no captions.
    {"Position: Sales manager", nullptr, 0, {}, "", {}},
    {"Street: behind the church", nullptr, 0, {}, "", {}},
    {"Name: the old one", nullptr, 0, {}, "", {}},
    {"Geo position: geo:46.77,-71.28", "GEO", -1, {}, "", {"geo:46.77,-71.28"}},
    {"Name parts: Jones; Bea", "N", -1, {}, "", {"Jones", "Bea"}},
    {"X-: empty name", nullptr, 0, {}, "", {}},
    {"Types: Phone 1 (cell)", nullptr, 0, {}, "", {}},
    {"just a note", nullptr, 0, {}, "", {}},
};

TEST(NotesForm, ALineIsAPropertyOnlyInTheForm) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.line);
    const std::optional<NotesProperty> p = ReadNotesProperty(c.line);
    if (!c.property) {
      EXPECT_FALSE(p);
      continue;
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(p->property, c.property);
    EXPECT_EQ(p->component, c.component);
    EXPECT_EQ(p->kinds.types, c.types);
    EXPECT_EQ(p->kinds.label, c.label);
    EXPECT_EQ(p->parts, c.parts);
  }
}

TEST(NotesForm, EveryValueWrittenReadsBackAsItWas) {
  const std::vector<std::vector<std::string>> values = {
      {"plain"}, {"with \\ backslash"}, {"two\nlines"}, {"semi; colon", "x"}, {"", "", "street", "", "", "", ""},
      {" leading blank", " and another"}, {"a, b", "c"}};
  for (const char* property : {"TEL", "ADR", "CATEGORIES"})
    for (const auto& parts : values) {
      const char separator = SeparatorOfProperty(property);
      if (!separator && parts.size() > 1) continue;
      const ValueKinds kinds{{"work"}, "B\xC3\xBCro (2)"};
      const std::string line = NotesPropertyLine(CaptionOfProperty(property), kinds, parts, separator);
      SCOPED_TRACE(line);
      const auto back = ReadNotesProperty(line);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->property, property);
      std::vector<std::string> want = parts;
      if (separator == ';')
        while (want.size() > 1 && want.back().empty()) want.pop_back();
      EXPECT_EQ(back->parts, want);
      EXPECT_EQ(back->kinds.types, kinds.types);
      EXPECT_EQ(back->kinds.label, "B\xC3\xBCro  2 ");  // brackets cannot hold brackets
    }
}

TEST(NotesForm, TheTypesUidAndContinuationLines) {
  const FieldKinds fields[] = {{"Phone 1", {{"cell", "pref"}, ""}}, {"Phone 2", {}}, {"E-mail", {{}, "Uni"}}};
  const std::string types = TypesLine(fields);
  EXPECT_EQ(types, "Types: Phone 1 (cell, pref); E-mail (Uni)");
  const auto read = ReadTypesLine(types);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].field, "Phone 1");
  EXPECT_EQ((*read)[0].kinds.types, (std::vector<std::string>{"cell", "pref"}));
  EXPECT_EQ((*read)[1].kinds.label, "Uni");
  for (const char* line : {"Types: Phone 3 (cell)", "Types: Phone 1", "Types: ", "Types: Phone 1 (cell);"})
    EXPECT_FALSE(ReadTypesLine(line)) << line;
  EXPECT_EQ(TypesLine({}), "");

  EXPECT_EQ(ReadUidLine(UidLine("urn:uuid:1")), "urn:uuid:1");
  EXPECT_FALSE(ReadUidLine("UID: "));
  EXPECT_FALSE(ReadUidLine("UID:x"));

  const auto more = ReadContinuationLine(ContinuationLine("Phone 2", 3, "ext. 4: ask"));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->fieldName, "Phone 2");
  EXPECT_EQ(more->text, "ext. 4: ask");
  for (const char* line : {"Address line: x", "line 2: x", "Address line 2x: x", "Address line 2:x"})
    EXPECT_FALSE(ReadContinuationLine(line)) << line;
}

Record Person(std::vector<std::pair<const char*, std::string>> values, std::string notes) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), std::move(notes)};
  for (const auto& [field, value] : values) r.fields[FieldIndex(RecordKind::Person, field)] = value;
  return r;
}

// A record (Windows-1252) as an import stores its export in `format`.
Record ThroughCard(const Record& r, ExportFormat format) {
  const std::string text = ExportRecord(r, format);
  VCardReader reader(MemorySource(text));
  VCard card;
  std::string problem;
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
  const std::optional<Record> back = StorableContact(ContactOfCard(card), problem);
  EXPECT_TRUE(back) << problem;
  return back.value_or(Record{});
}

// A record whose notes hold every kind of line of the form, in the order an import writes
// them: the user's own lines, the parts and values no field holds, the kinds of the fields'
// values, the card's UID, a field's second line.
const Record& FormRecord() {
  static const Record r = Person(
      {{"lastname1", "Typed"}, {"firstname1", "Tess"}, {"phone1", "1"}, {"phone2", "2"}, {"email1", "a@x"},
       {"address1", "Main 1"}, {"city1", "Town"}, {"dob1", "--07-04"}, {"ws1", "https://example.de/a,b"}},
      "own note\r\nPhone:555 is no line of the form\r\nwith \\ a backslash\r\n"
      "Middle name: Q\r\nPhone (cell): 3\r\nE-mail (work, B\xFCro): b@x\r\n"
      "Address (work): ; ; 2 Side\\nBldg; City\r\nSkype: typed.one\r\nX-FOO: bar; baz\r\n"
      "Categories: a, b\\, c\r\nTypes: Phone 1 (cell, pref); Phone 2 (work); E-mail (home); Address (work)\r\n"
      "UID: urn:uuid:1234\r\nAddress line 2: second line");
  return r;
}

TEST(NotesForm, ARecordsLinesGoOutAsTheirPropertiesAndComeBackAsTheSameBytes) {
  for (const ExportFormat format : {ExportFormat::VCard3, ExportFormat::VCard4}) {
    const bool v4 = format == ExportFormat::VCard4;
    SCOPED_TRACE(v4 ? "4.0" : "3.0");
    const std::string card = ExportRecord(FormRecord(), format);
    for (const std::string& line : std::vector<std::string>
         {v4 ? "\r\nTEL;TYPE=cell;PREF=1:1\r\n" : "\r\nTEL;TYPE=CELL;TYPE=PREF:1\r\n",
          v4 ? "\r\nTEL;TYPE=work:2\r\n" : "\r\nTEL;TYPE=WORK:2\r\n",
          v4 ? "\r\nTEL;TYPE=cell:3\r\n" : "\r\nTEL;TYPE=CELL:3\r\n", "\r\nN:Typed;Tess;Q;;\r\n",
          v4 ? "\r\nADR;TYPE=work:;;Main 1\\nsecond line;Town;;;\r\n" : "\r\nADR;TYPE=WORK:;;Main 1\\nsecond line;Town;;;\r\n",
          "\r\nitem1.EMAIL;TYPE=" + std::string(v4 ? "work" : "WORK") + ":b@x\r\nitem1.X-ABLABEL:B\xC3\xBCro\r\n",
          v4 ? "\r\nADR;TYPE=work:;;2 Side\\nBldg;City\r\n" : "\r\nADR;TYPE=WORK:;;2 Side\\nBldg;City\r\n",
          "\r\nX-SKYPE:typed.one\r\n", "\r\nX-FOO:bar\\; baz\r\n", "\r\nCATEGORIES:a,b\\, c\r\n",
          "\r\nUID:urn:uuid:1234\r\n", v4 ? "\r\nBDAY:--0704\r\n" : "\r\nBDAY:--07-04\r\n",
          v4 ? "\r\nURL:https://example.de/a,b\r\n" : "\r\nURL:https://example.de/a\\,b\r\n",
          "\r\nNOTE:own note\\nPhone:555 is no line of the form\\nwith \\\\ a backslash\r\n"})
      EXPECT_THAT(card, HasSubstr(line)) << card;
    // A line that only looks like one of the form stays the user's text.
    EXPECT_THAT(card, Not(HasSubstr("TEL:555")));
    const Record back = ThroughCard(FormRecord(), format);
    EXPECT_EQ(back.fields, FormRecord().fields);
    EXPECT_EQ(back.notes, FormRecord().notes);
  }
}

TEST(NotesForm, AUidIsTheCardsOrOneMadeOfTheRecordThatTheNextExportMakesAgain) {
  Record r = Person({{"lastname1", "Uid"}, {"phone1", "1"}}, "");
  const std::string uid = RecordUid(r);
  EXPECT_THAT(uid, ::testing::MatchesRegex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(RecordUid(r), uid);
  EXPECT_THAT(ExportRecord(r, ExportFormat::VCard3), HasSubstr("\r\nUID:" + uid + "\r\n"));
  // The made UID is not kept by an import: the next export makes it again.
  EXPECT_EQ(ThroughCard(r, ExportFormat::VCard4).notes, "");
  Record changed = r;
  changed.fields[0] = "Uid2";
  EXPECT_NE(RecordUid(changed), uid);
  changed.notes = "a note";
  EXPECT_NE(RecordUid(changed), RecordUid(Person({{"lastname1", "Uid2"}, {"phone1", "1"}}, "")));
  // A card's own UID stays with the record, through every export.
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-7\r\nN:Uid;;;;\r\nEND:VCARD\r\n";
  VCardReader reader(MemorySource(card));
  VCard parsed;
  std::string problem;
  ASSERT_EQ(reader.Next(parsed, problem), VCardReader::Result::Card);
  const auto stored = StorableContact(ContactOfCard(parsed), problem);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->notes, "UID: phone-7");
  EXPECT_THAT(ExportRecord(*stored, ExportFormat::VCard4), HasSubstr("\r\nUID:phone-7\r\n"));
  EXPECT_EQ(ThroughCard(*stored, ExportFormat::VCard3).notes, "UID: phone-7");
}

struct DateCase {
  const char* bday;  // a card's BDAY
  const char* dob;   // what import stores
};

TEST(NotesForm, DatesOfBirthInTheOneForm) {
  const DateCase cases[] = {
      {"1990-7-4", "1990-07-04"}, {"1990-07-04", "1990-07-04"}, {"19900704", "19900704"},
      {"--0704", "--07-04"},      {"--07-04", "--07-04"},       {"--7-4", "--07-04"},
      {"1990-13-01", "1990-13-01"}, {"1990-02-30", "1990-02-30"}, {"2000-2-29", "2000-02-29"},
      {"--02-29", "--02-29"},     {"July 4th", "July 4th"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.bday);
    const std::string card = std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:D;;;;\r\nBDAY:") + c.bday + "\r\nEND:VCARD\r\n";
    VCardReader reader(MemorySource(card));
    VCard parsed;
    std::string problem;
    ASSERT_EQ(reader.Next(parsed, problem), VCardReader::Result::Card);
    const Record r = ContactOfCard(parsed).record;
    EXPECT_EQ(r.fields[FieldIndex(RecordKind::Person, "dob1")], c.dob);
    // And each stored form goes out so that it comes back as itself.
    for (const ExportFormat format : {ExportFormat::VCard3, ExportFormat::VCard4})
      EXPECT_EQ(ThroughCard(r, format).fields, r.fields);
  }
  // A date of birth typed as text stays text, in 4.0's own way and in ours for 3.0.
  const Record typed = Person({{"lastname1", "T"}, {"dob1", "1990-7-4"}}, "");
  EXPECT_THAT(ExportRecord(typed, ExportFormat::VCard4), HasSubstr("\r\nBDAY;VALUE=text:1990-7-4\r\n"));
  EXPECT_THAT(ExportRecord(typed, ExportFormat::VCard3), HasSubstr("\r\nX-TOLVANE-DOB:1990-7-4\r\n"));
  EXPECT_EQ(ThroughCard(typed, ExportFormat::VCard3).fields, typed.fields);
}

}  // namespace
}  // namespace tolvane
