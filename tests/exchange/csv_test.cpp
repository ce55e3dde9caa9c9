// The CSV reader and writer, and contacts as CSV: our own layout both ways, and the files of
// Google Contacts and Thunderbird read as vCards for the one mapping.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/csv.h"
#include "exchange/csv_contacts.h"
#include "exchange/csv_contacts_reading.h"

namespace tolvane {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Read {
  Rows rows;
  std::vector<std::size_t> lines;
  std::vector<std::string> problems;
};

Read ReadRows(std::string_view text, std::size_t piece) {
  CsvReader reader(MemorySource(text, piece));
  Read read;
  std::vector<std::string> row;
  while (reader.Next(row)) {
    read.rows.push_back(row);
    read.lines.push_back(reader.line());
    read.problems.push_back(reader.problem());
  }
  EXPECT_EQ(reader.error(), 0);
  return read;
}

struct ReaderCase {
  const char* name;
  std::string text;
  Rows rows;
  std::vector<std::size_t> lines;
  int problemRow = -1;  // the row whose quote is left open
};

const ReaderCase kReaderCases[] = {
    {"CrLf", "a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}},
    {"LfOnly", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
    {"LastRowWithoutLineEnd", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
    {"QuotedComma", "\"a,b\",c\r\n", {{"a,b", "c"}}, {1}},
    {"QuotedCrLf", "\"x\r\ny\",z\r\nnext\r\n", {{"x\r\ny", "z"}, {"next"}}, {1, 3}},
    {"QuotedLf", "\"x\ny\"\nnext", {{"x\ny"}, {"next"}}, {1, 3}},
    {"DoubledQuotes", "\"say \"\"hi\"\"\",\"\",\"\"\"\"\r\n", {{"say \"hi\"", "", "\""}}, {1}},
    {"Bom", "\xEF\xBB\xBFName,Kind\r\n", {{"Name", "Kind"}}, {1}},
    {"BomAtTheStartOfEveryLine", "a\r\n\xEF\xBB\xBF" "b\r\n\xEF\xBB\xBF\r\nc\r\n\xEF\xBB\xBF", {{"a"}, {"b"}, {"c"}}, {1, 2, 4}},
    {"BomInsideAFieldIsKept", "a\xEF\xBB\xBF,\xEF\xBB\xBF" "b\r\n", {{"a\xEF\xBB\xBF", "\xEF\xBB\xBF" "b"}}, {1}},
    {"TwoBytesOfABomAreText", "\xEF\xBB" "c,d\r\n\xEF\xBB\r\n", {{"\xEF\xBB" "c", "d"}, {"\xEF\xBB"}}, {1, 2}},
    {"EmptyRowsSkipped", "\r\na\r\n\r\n\nb\r\n\r\n", {{"a"}, {"b"}}, {2, 5}},
    {"EmptyFields", ",,\r\na,\r\n", {{"", "", ""}, {"a", ""}}, {1, 2}},
    {"QuoteInsideUnquotedField", "ab\"c,d\"\r\n", {{"ab\"c", "d\""}}, {1}},
    {"TextAfterClosingQuote", "\"ab\"c,d", {{"abc", "d"}}, {1}},
    {"BlanksKept", " a , b \r\n", {{" a ", " b "}}, {1}},
    {"LoneCrIsText", "a\rb\r\n", {{"a\rb"}}, {1}},
    {"OpenQuoteAtEnd", "x\r\na,\"bc\r\nd", {{"x"}, {"a", "bc\r\nd"}}, {1, 2}, 1},
    {"OpenQuoteAtVeryEnd", "a,\"", {{"a", ""}}, {1}, 0},
    {"Empty", "", {}, {}},
    {"OnlyBomAndLineEnds", "\xEF\xBB\xBF\r\n\n", {}, {}},
};

class CsvReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(CsvReaderTest, GivesTheRowsHoweverTheInputIsCut) {
  const ReaderCase& c = GetParam();
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 16}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const Read read = ReadRows(c.text, piece);
    EXPECT_EQ(read.rows, c.rows);
    EXPECT_EQ(read.lines, c.lines);
    for (std::size_t i = 0; i < read.problems.size(); ++i)
      EXPECT_EQ(read.problems[i].empty(), static_cast<int>(i) != c.problemRow) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderTest, testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, OpenQuoteNamesTheLineItOpenedOn) {
  const Read read = ReadRows("a\r\n\r\nb,\"c\r\nd\r\n", 1);
  ASSERT_EQ(read.problems.size(), 2u);
  EXPECT_NE(read.problems[1].find("line 3"), std::string::npos) << read.problems[1];
}

TEST(CsvReader, FieldsLongerThanItsBuffer) {
  std::string big(200000, 'x');
  big[70000] = '"';
  big[131072] = ',';
  std::string quoted;
  for (char c : big) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  const Read read = ReadRows("\"" + quoted + "\",tail\r\nnext\r\n", 1 << 16);
  EXPECT_EQ(read.rows, (Rows{{big, "tail"}, {"next"}}));
}

TEST(CsvReader, ReadFailureEndsTheRowsAndIsReported) {
  bool first = true;
  CsvReader reader([&](char* buffer, std::size_t size) -> long {
    if (!first) return -EIO;
    first = false;
    const std::string_view text = "a,b\r\nc,";
    const std::size_t n = std::min(size, text.size());
    std::copy_n(text.data(), n, buffer);
    return static_cast<long>(n);
  });
  std::vector<std::string> row;
  ASSERT_TRUE(reader.Next(row));
  EXPECT_EQ(row, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(reader.Next(row));
  EXPECT_EQ(reader.error(), EIO);
}

struct RowCase {
  std::vector<std::string> fields;
  std::string text;
};

TEST(CsvRow, QuotesOnlyWhereNeeded) {
  const RowCase cases[] = {
      {{"a", "b"}, "a,b\r\n"},
      {{"a,b"}, "\"a,b\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"x\r\ny", "x\ny", "x\ry"}, "\"x\r\ny\",\"x\ny\",\"x\ry\"\r\n"},
      {{" lead", "trail ", "in side"}, "\" lead\",\"trail \",in side\r\n"},
      {{"", " ", "caf\xC3\xA9"}, ",\" \",caf\xC3\xA9\r\n"},
      {{}, "\r\n"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(CsvRow(c.fields), c.text);
}

TEST(CsvRow, ReadsBackAsWritten) {
  const Rows rows = {
      {"plain", "", "with, comma", "\"quoted\"", "\"", "\"\""},
      {"line\r\nbreak", "lf\nonly", "cr\ronly", " both ", "\r\n", ","},
      {"", ""},
      {"\xEF\xBB\xBF", "a\"b", "end\r\n"},
  };
  std::string text;
  for (const auto& row : rows) text += CsvRow(row);
  EXPECT_EQ(ReadRows(text, 1).rows, rows);
  EXPECT_EQ(ReadRows(text, 1 << 16).rows, rows);
}

// Contacts.

constexpr auto kContact = CsvContactReader::Result::Contact;
constexpr auto kDamaged = CsvContactReader::Result::Damaged;

TEST(CsvContacts, HeaderIsOurLayout) {
  EXPECT_EQ(CsvHeader(),
            "Kind,lastname1,firstname1,nick1,nick2,nick3,dob1,address1,apt1,city1,state1,country1,zip1,"
            "phone1,phone2,fax1,title1,company1,email1,ws1,Name1,Address1,notes1\r\n");
}

TEST(CsvContacts, RowPutsEachFieldInItsColumn) {
  Record site{RecordKind::Site, {"Web, Inc.", "https://x.example/?a=1"}, "one\r\ntwo"};
  EXPECT_EQ(CsvContactRow(site), "Site,,,,,,,,,,,,,,,,,,,,\"Web, Inc.\",https://x.example/?a=1,\"one\r\ntwo\"\r\n");
}

TEST(CsvContacts, OurLayoutRoundTripsAllKinds) {
  const std::vector<Record> records = {
      {RecordKind::Person,
       {"O'Neil, \"Jr\"", "Mary Ann", " Mo ", "", "M.", "1970-01-01", "1 Main St, Apt \"B\"", "4",
        "Z\xC3\xBCrich", "ZH", "Switzerland", "8001", "+41 44 000 00 00", "", "+41 44 000 00 01", "Dr.",
        "ACME, Ltd.", "mary@example.com", "https://example.com/a,b"},
       "First line\r\nSecond, with comma\r\n\"Quoted\" line\r\n"
       " indented"},
      {RecordKind::Company,
       {"Acme \"Widgets\", Inc.", "2 Side Rd", "", "Springfield", "IL", "USA", "62701", "555-0100", "555-0101",
        "555-0102", "info@acme.example", "acme.example"},
       ""},
      {RecordKind::Site, {"Forum", "https://forum.example/?q=1,2"}, "login: me\r\n\r\nafter an empty line"},
  };
  std::string text = CsvHeader();
  for (const Record& r : records) text += CsvContactRow(r);
  for (std::size_t piece : {std::size_t{1}, std::size_t{1} << 16}) {
    const std::vector<Item> items = ReadContacts(text, piece);
    ASSERT_EQ(items.size(), records.size());
    const std::size_t lines[] = {2, 6, 7};
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(items[i].result, kContact) << items[i].problem;
      EXPECT_EQ(items[i].contact.record.kind, records[i].kind);
      EXPECT_EQ(items[i].contact.record.fields, records[i].fields);
      EXPECT_EQ(items[i].contact.record.notes, records[i].notes);
      EXPECT_EQ(items[i].contact.line, lines[i]);
      EXPECT_TRUE(items[i].contact.leftOut.empty());
    }
  }
}

TEST(CsvContacts, OurColumnsInAnyOrderAndKindInAnyCase) {
  const std::vector<Item> items = ReadContacts(
      "notes1,Name1,phone1,Kind,lastname1,Address1\r\n"
      "hello,Acme,555,company,,\r\n"
      ",,,PERSON,Smith,\r\n"
      ",Forum,,site,,https://forum.example\r\n");
  ASSERT_EQ(items.size(), 3u);
  ASSERT_EQ(items[0].result, kContact);
  EXPECT_EQ(items[0].contact.record.kind, RecordKind::Company);
  ExpectFields(items[0].contact.record, {{"Name1", "Acme"}, {"phone1", "555"}});
  EXPECT_EQ(items[0].contact.record.notes, "hello");
  EXPECT_EQ(items[1].contact.record.kind, RecordKind::Person);
  ExpectFields(items[1].contact.record, {{"lastname1", "Smith"}});
  EXPECT_EQ(items[2].contact.record.kind, RecordKind::Site);
  ExpectFields(items[2].contact.record, {{"Name1", "Forum"}, {"Address1", "https://forum.example"}});
}

TEST(CsvContacts, BadKindIsDamagedWithItsLineAndReadingGoesOn) {
  const std::vector<Item> items = ReadContacts(
      "Kind,lastname1\r\n"
      "Person,Ann\r\n"
      "Robot,R2\r\n"
      ",Nobody\r\n"
      "Person,Bob\r\n");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].result, kContact);
  ASSERT_EQ(items[1].result, kDamaged);
  EXPECT_NE(items[1].problem.find("line 3"), std::string::npos) << items[1].problem;
  EXPECT_NE(items[1].problem.find("Robot"), std::string::npos) << items[1].problem;
  EXPECT_NE(items[1].problem.find("(Person, Company or Site)"), std::string::npos) << items[1].problem;
  ASSERT_EQ(items[2].result, kDamaged);
  EXPECT_NE(items[2].problem.find("line 4"), std::string::npos) << items[2].problem;
  ASSERT_EQ(items[3].result, kContact);
  ExpectFields(items[3].contact.record, {{"lastname1", "Bob"}});
  EXPECT_EQ(items[3].contact.line, 5u);
}

TEST(CsvContacts, ValuesWithoutAFieldGoToTheNotes) {
  const std::vector<Item> items = ReadContacts(
      "Kind,lastname1,Spouse,Name1,,notes1\r\n"
      "Person,Lee,Jane,Lee Ltd,x,\"own\r\nnotes\",extra\r\n"
      "Person,Kim,,,,\r\n");
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].result, kContact);
  ExpectFields(items[0].contact.record, {{"lastname1", "Lee"}});
  EXPECT_EQ(items[0].contact.record.notes,
            "own\r\nnotes\r\nSpouse: Jane\r\nName1: Lee Ltd\r\nColumn 5: x\r\nColumn 7: extra");
  EXPECT_EQ(items[1].contact.record.notes, "");
}

TEST(CsvContacts, OneLineFieldWithALineBreakIsKeptAsItIs) {
  const std::vector<Item> items = ReadContacts("Kind,address1,notes1\r\nPerson,\"1 Main St\nFlat 2\",\"a\nb\"\r\n");
  ASSERT_EQ(items.size(), 1u);
  ExpectFields(items[0].contact.record, {{"address1", "1 Main St\nFlat 2"}});
  EXPECT_EQ(items[0].contact.record.notes, "a\r\nb");
}

TEST(CsvContacts, HeaderOfOurNamesWithoutKind) {
  const std::vector<Item> items = ReadContacts(
      "lastname1,firstname1,Favourite colour\r\n"
      "Smith,John,blue\r\n"
      ",,\r\n"
      ",,green\r\n");
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].result, kContact);
  EXPECT_EQ(items[0].contact.record.kind, RecordKind::Person);
  ExpectFields(items[0].contact.record, {{"lastname1", "Smith"}, {"firstname1", "John"}});
  EXPECT_EQ(items[0].contact.record.notes, "Favourite colour: blue");
  EXPECT_EQ(items[1].contact.record.notes, "Favourite colour: green");
  EXPECT_EQ(items[1].contact.line, 4u);
}

TEST(CsvContacts, HeaderWithNothingKnownMakesEveryRowDamaged) {
  const std::vector<Item> items = ReadContacts("Foo,Bar\r\n1,2\r\n3,4\r\n");
  ASSERT_EQ(items.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(items[i].result, kDamaged);
    EXPECT_NE(items[i].problem.find("line " + std::to_string(i + 2)), std::string::npos) << items[i].problem;
    EXPECT_NE(items[i].problem.find("header"), std::string::npos) << items[i].problem;
  }
}

TEST(CsvContacts, OpenQuoteAtTheEndIsDamaged) {
  const std::vector<Item> items = ReadContacts("Kind,lastname1\r\nPerson,Ann\r\nPerson,\"Bob\r\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].result, kContact);
  EXPECT_EQ(items[1].result, kDamaged);
  EXPECT_NE(items[1].problem.find("line 3"), std::string::npos) << items[1].problem;
}

TEST(CsvContacts, NoRowsNoContacts) {
  EXPECT_TRUE(ReadContacts("").empty());
  EXPECT_TRUE(ReadContacts("Kind,lastname1\r\n").empty());
  EXPECT_TRUE(ReadContacts("Kind,lastname1\r\n,\r\n\r\n").empty());
}

TEST(CsvContacts, GoogleOlderHeader) {
  const std::string file =
      "Name,Given Name,Additional Name,Family Name,Nickname,Birthday,Notes,Group Membership,"
      "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,Phone 1 - Value,"
      "Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,Phone 3 - Value,Address 1 - Type,Address 1 - Formatted,"
      "Address 1 - Street,Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,"
      "Address 1 - Country,Address 1 - Extended Address,Address 2 - Type,Address 2 - Formatted,"
      "Organization 1 - Type,Organization 1 - Name,Organization 1 - Title,Website 1 - Type,Website 1 - Value,"
      "Custom Field 1 - Type,Custom Field 1 - Value\r\n"
      "Ann Lee,Ann,Marie,Lee,Annie,1985-04-12,\"Met at the fair.\nLikes tea.\",* myContacts,* Home,"
      "ann@home.example,Work,ann@work.example,Mobile,+1 555 0100,Work Fax,+1 555 0101,Home,"
      "+1 555 0102 ::: +1 555 0103,Home,\"12 Elm St\nSpringfield\",12 Elm St,Springfield,,IL,62701,USA,Apt 4,"
      "Work,\"1 Plaza\nChicago\",,Acme Corp,Engineer,Profile,https://ann.example,Shoe size,38\r\n"
      ",,,,,,,* myContacts,Work,info@acme.example,,,Work,+1 555 0200,,,,,,,,,,,,,,,,,Acme Corp,,,,,\r\n";
  const std::vector<Item> items = ReadContacts(file);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].result, kContact) << items[0].problem;
  const Record& ann = items[0].contact.record;
  EXPECT_EQ(ann.kind, RecordKind::Person);
  ExpectFields(ann, {{"firstname1", "Ann"}, {"lastname1", "Lee"}, {"nick1", "Annie"}, {"dob1", "1985-04-12"},
                     {"email1", "ann@home.example"}, {"phone1", "+1 555 0100"}, {"phone2", "+1 555 0102"},
                     {"fax1", "+1 555 0101"}, {"address1", "12 Elm St"}, {"apt1", "Apt 4"},
                     {"city1", "Springfield"}, {"state1", "IL"}, {"zip1", "62701"}, {"country1", "USA"},
                     {"company1", "Acme Corp"}, {"title1", "Engineer"}, {"ws1", "https://ann.example"}});
  // The columns of no property, then what the fields leave over in the notes' one form: the
  // second of " ::: " values, the formatted address that has no parts, a line break in it
  // written "\n". "* " marks the preferred value; "Profile" is a label of no type.
  EXPECT_EQ(ann.notes,
            "Met at the fair.\r\nLikes tea.\r\n"
            "Group Membership: * myContacts\r\n"
            "Custom Field 1 - Type: Shoe size\r\nCustom Field 1 - Value: 38\r\n"
            "Middle name: Marie\r\n"
            "E-mail (work): ann@work.example\r\n"
            "Phone (home): +1 555 0103\r\n"
            "Address (work): ; ; 1 Plaza\\nChicago\r\n"
            "Types: Phone 1 (cell); Fax (work); E-mail (home, pref); Web site (Profile)");
  EXPECT_EQ(items[0].contact.line, 2u);

  ASSERT_EQ(items[1].result, kContact) << items[1].problem;
  const Record& acme = items[1].contact.record;
  EXPECT_EQ(acme.kind, RecordKind::Company);
  ExpectFields(acme, {{"Name1", "Acme Corp"}, {"email1", "info@acme.example"}, {"phone1", "+1 555 0200"}});
  EXPECT_EQ(acme.notes, "Group Membership: * myContacts\r\nTypes: E-mail (work)");
  EXPECT_EQ(items[1].contact.line, 6u);
}

TEST(CsvContacts, GoogleNewerHeader) {
  const std::string file =
      "First Name,Middle Name,Last Name,Phonetic First Name,Nickname,File As,Organization Name,"
      "Organization Title,Organization Department,Birthday,Notes,Labels,E-mail 1 - Label,E-mail 1 - Value,"
      "E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,Phone 2 - Value,"
      "Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,Address 1 - PO Box,"
      "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,Address 1 - Extended Address,"
      "Website 1 - Label,Website 1 - Value,Custom Field 1 - Label,Custom Field 1 - Value\n"
      "Bob,,Stone,,Bobby,,Stone & Sons,Director,Sales,--06-30,Prefers e-mail ,* myContacts ::: Clients,Work,"
      "bob@stone.example ::: bob@home.example,,,Mobile,+44 20 7946 0000,Work,+44 20 7946 0001 ::: +44 20 7946 0002,"
      "Work,\"1 High St, Leeds\",1 High St,Leeds,PO Box 7,West Yorkshire,LS1 1AA,UK,,, www.stone.example ,"
      "Referral,Jane\n";
  const std::vector<Item> items = ReadContacts(file);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].result, kContact) << items[0].problem;
  const Record& bob = items[0].contact.record;
  EXPECT_EQ(bob.kind, RecordKind::Person);
  ExpectFields(bob, {{"firstname1", "Bob"}, {"lastname1", "Stone"}, {"nick1", "Bobby"},
                     {"company1", "Stone & Sons"}, {"title1", "Director"}, {"dob1", "--06-30"},
                     {"email1", "bob@stone.example"}, {"phone1", "+44 20 7946 0000"},
                     {"phone2", "+44 20 7946 0001"}, {"address1", "1 High St"}, {"city1", "Leeds"},
                     {"state1", "West Yorkshire"}, {"zip1", "LS1 1AA"}, {"country1", "UK"},
                     {"ws1", "www.stone.example"}});
  EXPECT_EQ(bob.notes,
            "Prefers e-mail\r\n"
            "Labels: * myContacts ::: Clients\r\n"
            "Custom Field 1 - Label: Referral\r\nCustom Field 1 - Value: Jane\r\n"
            "Department: Sales\r\n"
            "E-mail (work): bob@home.example\r\n"
            "Phone (work): +44 20 7946 0002\r\n"
            "PO box: PO Box 7\r\n"
            "Types: Phone 1 (cell); Phone 2 (work); E-mail (work); Address (work)");
}

TEST(CsvContacts, GoogleFormattedAddressWhenThereAreNoParts) {
  const std::vector<Item> items = ReadContacts(
      "Given Name,Address 1 - Formatted,Address 1 - Street\r\n"
      "Eve,\"5 Oak Rd\nSpringfield\",\r\n");
  ASSERT_EQ(items.size(), 1u);
  ExpectFields(items[0].contact.record, {{"firstname1", "Eve"}, {"address1", "5 Oak Rd\nSpringfield"}});
  EXPECT_EQ(items[0].contact.record.notes, "");
}

TEST(CsvContacts, Thunderbird) {
  const std::string file =
      "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,"
      "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
      "Home ZipCode,Home Country,Work Address,Work Address 2,Work City,Work State,Work ZipCode,Work Country,"
      "Job Title,Department,Organization,Web Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,"
      "Custom 2,Custom 3,Custom 4,Notes,\r\n"
      "Carla,Diaz,Carla Diaz,Cee,carla@mail.example,carla@work.example,carla_d,+34 91 000 0001,"
      "+34 91 000 0002,+34 91 000 0003,,+34 600 000 004,Calle Mayor 5,2\xC2\xBA B,Madrid,Madrid,28013,Spain,"
      "Paseo 10,,Madrid,,28001,Spain,Architect,Design,Diaz Studio,https://carla.example,https://studio.example,"
      "1990,7,21,Vegan,,,,\"Call after 6pm.\r\nSpeaks English.\",\r\n"
      ",,Acme Ltd,,sales@acme.example,,,+1 555 0300,,,,,,,,,,,,,,,,,,,Acme Ltd,,,,,,,,,,,\r\n"
      ",,Dana K.,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n";
  const std::vector<Item> items = ReadContacts(file);
  ASSERT_EQ(items.size(), 3u);
  ASSERT_EQ(items[0].result, kContact) << items[0].problem;
  const Record& carla = items[0].contact.record;
  EXPECT_EQ(carla.kind, RecordKind::Person);
  ExpectFields(carla, {{"firstname1", "Carla"}, {"lastname1", "Diaz"}, {"nick1", "Cee"},
                       {"email1", "carla@mail.example"}, {"phone1", "+34 91 000 0001"},
                       {"phone2", "+34 91 000 0002"}, {"fax1", "+34 91 000 0003"}, {"address1", "Calle Mayor 5"},
                       {"apt1", "2\xC2\xBA B"}, {"city1", "Madrid"}, {"state1", "Madrid"}, {"zip1", "28013"},
                       {"country1", "Spain"}, {"title1", "Architect"}, {"company1", "Diaz Studio"},
                       {"ws1", "https://carla.example"}, {"dob1", "1990-07-21"}});
  EXPECT_EQ(carla.notes,
            "Call after 6pm.\r\nSpeaks English.\r\n"
            "Screen Name: carla_d\r\n"
            "Custom 1: Vegan\r\n"
            "E-mail: carla@work.example\r\n"
            "Phone (cell): +34 600 000 004\r\n"
            "Address (work): ; ; Paseo 10; Madrid; ; 28001; Spain\r\n"
            "Department: Design\r\n"
            "Web site (home): https://studio.example\r\n"
            "Types: Phone 1 (work)");

  ASSERT_EQ(items[1].result, kContact);
  EXPECT_EQ(items[1].contact.record.kind, RecordKind::Company);
  ExpectFields(items[1].contact.record,
               {{"Name1", "Acme Ltd"}, {"email1", "sales@acme.example"}, {"phone1", "+1 555 0300"}});
  EXPECT_EQ(items[1].contact.record.notes, "");
  EXPECT_EQ(items[1].contact.line, 4u);

  // Only a display name: it is the person's name.
  ASSERT_EQ(items[2].result, kContact);
  EXPECT_EQ(items[2].contact.record.kind, RecordKind::Person);
  ExpectFields(items[2].contact.record, {{"lastname1", "Dana K."}});
}

}  // namespace
}  // namespace tolvane
