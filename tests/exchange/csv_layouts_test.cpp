// Outlook's, Google's and Thunderbird's CSV layouts: their files imported field by field and
// notes line by line, their header rows as export writes them, records put into their columns
// by property and type, and the types that come back through Google's.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/csv_contacts_reading.h"
#include "exchange/csv_layouts.h"
#include "exchange/export.h"
#include "exchange/import.h"

namespace tolvane {
namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(TOLVANE_TESTS_DIR) + "/exchange/fixtures/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

constexpr auto kContact = CsvContactReader::Result::Contact;

// The `count` contacts of a fixture, each read as one.
std::vector<Item> FixtureContacts(const char* name, std::size_t count) {
  std::vector<Item> items = ReadContacts(Fixture(name));
  EXPECT_EQ(items.size(), count) << name;
  for (const Item& item : items) EXPECT_EQ(item.result, kContact) << item.problem;
  items.resize(count, Item{CsvContactReader::Result::End, {}, {}});
  return items;
}

// Outlook's English export, as its documentation names the columns: a person with accents, a
// business and a home address, three telephones and two e-mail addresses, notes with quoted
// line breaks; a row of blanks; a row of Outlook's defaults only; a company; a person whose
// telephones are more than our fields hold.
TEST(OutlookCsv, ImportsEveryColumnIntoAFieldOrANotesLine) {
  const std::vector<Item> items = FixtureContacts("outlook_export.csv", 3);

  const Record& zoe = items[0].contact.record;
  EXPECT_EQ(zoe.kind, RecordKind::Person);
  ExpectFields(zoe, {{"lastname1", "M\xC3\xBCller"}, {"firstname1", "Zo\xC3\xAB"}, {"dob1", "1980-07-04"},
                     {"address1", "1 Rue de la Paix"}, {"apt1", "\xC3\x89tage 3"}, {"city1", "Paris"},
                     {"zip1", "75002"}, {"country1", "France"}, {"phone1", "+33 1 23 45 67 89"},
                     {"phone2", "+33 6 12 34 56 78"}, {"fax1", "+33 1 23 45 67 90"}, {"title1", "Manager"},
                     {"company1", "Caf\xC3\xA9 Ltd"}, {"email1", "zoe@cafe.example"},
                     {"ws1", "https://cafe.example"}});
  // The row's notes, the columns of no property, then what the fields leave over. The e-mail
  // types (SMTP), the display names that repeat the addresses and Outlook's defaults are none.
  EXPECT_EQ(zoe.notes,
            "Met in Lyon.\r\nLikes jazz, \"bebop\".\r\nCalls on Sundays.\r\n"
            "Gender: Female\r\n"
            "Spouse: Luc\r\n"
            "Middle name: Ann\r\n"
            "Name prefix: Dr.\r\n"
            "Name suffix: Jr.\r\n"
            "Department: Sales\r\n"
            "Address (home): ; ; 5 Elm St; Springfield; IL; 62701; USA\r\n"
            "Categories: Business;Friends\r\n"
            "E-mail: zoe@home.example\r\n"
            "Types: Phone 1 (work); Phone 2 (cell); Fax (work); Address (work)");
  EXPECT_EQ(items[0].contact.line, 2u);

  const Record& ferries = items[1].contact.record;
  EXPECT_EQ(ferries.kind, RecordKind::Company);
  ExpectFields(ferries, {{"Name1", "Nordic Ferries AB"}, {"address1", "Kaj 1"}, {"city1", "G\xC3\xB6teborg"},
                         {"phone1", "031-1"}, {"email1", "info@ferries.example"}, {"ws1", "www.ferries.example"}});
  EXPECT_EQ(ferries.notes, "");
  EXPECT_EQ(items[1].contact.line, 7u);

  const Record& ola = items[2].contact.record;
  ExpectFields(ola, {{"lastname1", "\xC3\x85s"}, {"firstname1", "Ola"}, {"dob1", "--12-24"},
                     {"phone1", "22 00 00 01"}, {"phone2", "900 00 002"}});
  EXPECT_EQ(ola.notes, "Phone: 22 00 00 03\r\nPhone (pager): 22 00 00 04\r\nAnniversary: 2001-06-09\r\n"
                       "Types: Phone 2 (cell)");
  EXPECT_EQ(items[2].contact.line, 8u);
}

TEST(OutlookCsv, ColumnsItDoesNotKnowGoToTheNotesByTheirHeaders) {
  const std::vector<Item> items = ReadContacts(
      "First Name,Last Name,E-mail Address,Mobile Phone,Shoe Size,,Notes\r\n"
      "Ann,Lee,ann@example.com,555 0100,38,x,\"own\nnotes\"\r\n");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].result, kContact) << items[0].problem;
  ExpectFields(items[0].contact.record,
               {{"firstname1", "Ann"}, {"lastname1", "Lee"}, {"email1", "ann@example.com"}, {"phone1", "555 0100"}});
  EXPECT_EQ(items[0].contact.record.notes, "own\r\nnotes\r\nShoe Size: 38\r\nColumn 6: x\r\nTypes: Phone 1 (cell)");
}

// Google Contacts' current layout, read by its header.
TEST(GoogleCsv, ImportsEveryColumnIntoAFieldOrANotesLine) {
  const std::vector<Item> items = FixtureContacts("google_export.csv", 2);

  const Record& zoe = items[0].contact.record;
  ExpectFields(zoe, {{"lastname1", "M\xC3\xBCller"}, {"firstname1", "Zo\xC3\xAB"}, {"nick1", "Zo"},
                     {"dob1", "1980-07-04"}, {"address1", "5 Elm St"}, {"city1", "Springfield"},
                     {"state1", "IL"}, {"zip1", "62701"}, {"country1", "USA"}, {"phone1", "+33 6 12 34 56 78"},
                     {"phone2", "+33 1 23 45 67 89"}, {"title1", "Manager"}, {"company1", "Caf\xC3\xA9 Ltd"},
                     {"email1", "zoe@cafe.example"}, {"ws1", "https://cafe.example"}});
  // The columns of no property, then what the fields leave over in the notes' one form, and
  // the types of the values that the fields hold.
  EXPECT_EQ(zoe.notes,
            "Met in Lyon.\r\nLikes jazz, \"bebop\".\r\n"
            "Labels: * myContacts\r\n"
            "Middle name: Ann\r\n"
            "Department: Sales\r\n"
            "E-mail (home): zoe@home.example\r\n"
            "Address (work): ; ; 1 Rue de la Paix; Paris; ; 75002; France\r\n"
            "Types: Phone 1 (cell); Phone 2 (work); E-mail (work); Web site (work)");

  const Record& ola = items[1].contact.record;
  ExpectFields(ola, {{"lastname1", "\xC3\x85s"}, {"firstname1", "Ola"}, {"dob1", "--12-24"},
                     {"fax1", "22 00 00 05"}, {"phone1", "22 00 00 01"}});
  EXPECT_EQ(ola.notes, "Labels: * myContacts\r\nTypes: Fax (work)");
  EXPECT_EQ(items[1].contact.line, 9u);
}

// Google Contacts' older layout, read by its header: "* " marks the preferred value, a label of
// no type ("Büro", "Blog") is the value's Apple label, " ::: " parts two values of one label, a
// whole address in one column is the street only when the row has no parts, and the header row
// again (two files joined) is skipped.
TEST(GoogleCsv, ImportsTheOlderHeaderThroughTheCardMapping) {
  const std::vector<Item> items = FixtureContacts("google_old_export.csv", 3);

  const Record& joerg = items[0].contact.record;
  EXPECT_EQ(joerg.kind, RecordKind::Person);
  ExpectFields(joerg, {{"lastname1", "Wei\xC3\x9F"}, {"firstname1", "J\xC3\xB6rg"}, {"dob1", "1975-03-02"},
                       {"address1", "Hauptstr. 5"}, {"city1", "Berlin"}, {"zip1", "10115"}, {"country1", "Germany"},
                       {"phone1", "+49 30 1234567"}, {"phone2", "+49 171 1234567"}, {"fax1", "+49 30 1234568"},
                       {"title1", "Leiter"}, {"company1", "Firma GmbH"}, {"email1", "joerg@firma.example"},
                       {"ws1", "https://joerg.example"}});
  EXPECT_EQ(joerg.notes,
            "Kunde seit 2010.\r\nRuft montags an.\r\n"
            "Group Membership: * myContacts ::: Kunden\r\n"
            "Name prefix: Dr.\r\n"
            "E-mail (home): joerg@home.example\r\n"
            "Phone (cell): +49 171 7654321\r\n"
            "Department: Einkauf\r\n"
            "Types: Phone 1 (B\xC3\xBCro); Phone 2 (cell); Fax (work); E-mail (work, pref); Web site (Blog); "
            "Address (work)");
  EXPECT_EQ(items[0].contact.line, 2u);

  const Record& sam = items[1].contact.record;
  ExpectFields(sam, {{"lastname1", "Sam"}, {"address1", "7 Mill Lane\nLeeds"}});
  EXPECT_EQ(sam.notes, "");
  EXPECT_EQ(items[1].contact.line, 7u);

  const Record& nordwind = items[2].contact.record;
  EXPECT_EQ(nordwind.kind, RecordKind::Company);
  ExpectFields(nordwind, {{"Name1", "Nordwind AG"}, {"phone1", "0800 100"}, {"ws1", "nordwind.example"}});
  EXPECT_EQ(nordwind.notes, "Group Membership: * myContacts\r\nTypes: Phone 1 (main); Web site (work)");
}

// Thunderbird's export from its documented header: a telephone column of each type, a home and
// a work address, two e-mail addresses and web pages, the date of birth in three columns, and
// an apostrophe that is the value's own.
TEST(ThunderbirdCsv, ImportsEveryColumnIntoAFieldOrANotesLine) {
  const std::vector<Item> items = FixtureContacts("thunderbird_export.csv", 3);

  const Record& ingrid = items[0].contact.record;
  ExpectFields(ingrid, {{"lastname1", "Berg"}, {"firstname1", "Ingrid"}, {"nick1", "Inga"}, {"dob1", "1982-11-05"},
                        {"address1", "Storgatan 1"}, {"apt1", "lgh 1102"}, {"city1", "Uppsala"}, {"zip1", "753 20"},
                        {"country1", "Sweden"}, {"phone1", "+46 8 100 200"}, {"phone2", "+46 8 300 400"},
                        {"fax1", "+46 8 100 201"}, {"title1", "Engineer"}, {"company1", "Berg & Co"},
                        {"email1", "ingrid@berg.example"}, {"ws1", "https://berg.example"}});
  EXPECT_EQ(ingrid.notes,
            "Met at FOSDEM.\r\nLikes \"fika\".\r\n"
            "Screen Name: inga_b\r\n"
            "Custom 2: allergic to nuts\r\n"
            "Full name: Berg, Ingrid\r\n"
            "E-mail: inga@mail.example\r\n"
            "Phone (pager): +46 74 000 01\r\n"
            "Phone (cell): +46 70 123 45 67\r\n"
            "Address (work): ; ; Kungsgatan 9; Stockholm; Stockholms l\xC3\xA4n; 111 43; Sweden\r\n"
            "Department: R&D\r\n"
            "Web site (home): https://ingrid.example\r\n"
            "Types: Phone 1 (work)");
  EXPECT_EQ(items[0].contact.line, 2u);

  const Record& bob = items[1].contact.record;
  ExpectFields(bob, {{"lastname1", "Lee"}, {"firstname1", "'Bob"}, {"dob1", "--02-29"}, {"phone1", "555 0199"}});
  EXPECT_EQ(bob.notes, "");
  EXPECT_EQ(items[1].contact.line, 4u);

  // A company's telephone and address are at work.
  const Record& radio = items[2].contact.record;
  EXPECT_EQ(radio.kind, RecordKind::Company);
  ExpectFields(radio, {{"Name1", "Sveriges Radio"}, {"address1", "Oxenstiernsgatan 20"}, {"city1", "Stockholm"},
                       {"phone1", "+46 8 784 50 00"}, {"email1", "info@sr.example"}});
  EXPECT_EQ(radio.notes, "");
}

TEST(CsvLayouts, HeaderRowsAreTheProgramsOwn) {
  EXPECT_EQ(ExportHeader(ExportFormat::CsvOutlook),
            "\xEF\xBB\xBF"
            "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
            "Business Street 2,Business Street 3,Business City,Business State,Business Postal Code,"
            "Business Country/Region,Home Street,Home Street 2,Home Street 3,Home City,Home State,"
            "Home Postal Code,Home Country/Region,Other Street,Other Street 2,Other Street 3,Other City,"
            "Other State,Other Postal Code,Other Country/Region,Assistant's Phone,Business Fax,Business Phone,"
            "Business Phone 2,Callback,Car Phone,Company Main Phone,Home Fax,Home Phone,Home Phone 2,ISDN,"
            "Mobile Phone,Other Fax,Other Phone,Pager,Primary Phone,Radio Phone,TTY/TDD Phone,Telex,Account,"
            "Anniversary,Assistant's Name,Billing Information,Birthday,Business Address PO Box,Categories,"
            "Children,Directory Server,E-mail Address,E-mail Type,E-mail Display Name,E-mail 2 Address,"
            "E-mail 2 Type,E-mail 2 Display Name,E-mail 3 Address,E-mail 3 Type,E-mail 3 Display Name,Gender,"
            "Government ID Number,Hobby,Home Address PO Box,Initials,Internet Free Busy,Keywords,Language,"
            "Location,Manager's Name,Mileage,Notes,Office Location,Organizational ID Number,"
            "Other Address PO Box,Priority,Private,Profession,Referred By,Sensitivity,Spouse,User 1,User 2,"
            "User 3,User 4,Web Page,Nickname\r\n");
  EXPECT_EQ(ExportHeader(ExportFormat::CsvGoogle),
            "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,"
            "Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,"
            "Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,"
            "E-mail 2 - Label,E-mail 2 - Value,E-mail 3 - Label,E-mail 3 - Value,Phone 1 - Label,"
            "Phone 1 - Value,Phone 2 - Label,Phone 2 - Value,Phone 3 - Label,Phone 3 - Value,Phone 4 - Label,"
            "Phone 4 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
            "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
            "Address 1 - Extended Address,Address 2 - Label,Address 2 - Formatted,Address 2 - Street,"
            "Address 2 - City,Address 2 - PO Box,Address 2 - Region,Address 2 - Postal Code,"
            "Address 2 - Country,Address 2 - Extended Address,Website 1 - Label,Website 1 - Value,"
            "Website 2 - Label,Website 2 - Value\r\n");
}

// The value of each named column of a layout's row.
std::string In(const CardLayout& layout, const std::vector<std::string>& row, const char* header) {
  const int c = ColumnNamed(layout, header);
  EXPECT_GE(c, 0) << header;
  return c < 0 ? "" : row[static_cast<std::size_t>(c)];
}

VCard TypedCard() {
  VCard card;
  const auto add = [&](const char* name, const char* types, const char* value) {
    VProperty p{"", name, {}, value};
    if (*types) p.params.push_back({"TYPE", types});
    card.properties.push_back(p);
  };
  add("N", "", "Lee;Ann;;;");
  add("TEL", "cell", "1");
  add("TEL", "WORK,VOICE", "2");
  add("TEL", "home", "3");
  add("TEL", "voice", "4");
  add("TEL", "", "5");
  add("TEL", "", "6");
  add("TEL", "fax", "7");
  add("TEL", "work,fax", "8");
  add("EMAIL", "work", "a@example.com");
  add("ADR", "work", ";;1 Main St;Springfield;IL;62701;USA");
  add("NOTE", "", "own");
  return card;
}

TEST(CsvLayouts, OutlookTakesEachPropertyIntoTheColumnOfItsType) {
  const CardLayout& outlook = OutlookLayout();
  const std::vector<std::string> row = RowOfCard(outlook, TypedCard());
  EXPECT_EQ(In(outlook, row, "First Name"), "Ann");
  EXPECT_EQ(In(outlook, row, "Last Name"), "Lee");
  EXPECT_EQ(In(outlook, row, "Mobile Phone"), "1");
  EXPECT_EQ(In(outlook, row, "Business Phone"), "2");
  EXPECT_EQ(In(outlook, row, "Home Phone"), "3");
  EXPECT_EQ(In(outlook, row, "Other Phone"), "4");
  EXPECT_EQ(In(outlook, row, "Primary Phone"), "5");
  EXPECT_EQ(In(outlook, row, "Other Fax"), "7");
  EXPECT_EQ(In(outlook, row, "Business Fax"), "8");
  EXPECT_EQ(In(outlook, row, "Assistant's Phone"), "");
  // No e-mail column has a type: a work address takes the first.
  EXPECT_EQ(In(outlook, row, "E-mail Address"), "a@example.com");
  EXPECT_EQ(In(outlook, row, "Business Street"), "1 Main St");
  EXPECT_EQ(In(outlook, row, "Business City"), "Springfield");
  EXPECT_EQ(In(outlook, row, "Business Country/Region"), "USA");
  EXPECT_EQ(In(outlook, row, "Home Street"), "");
  // A telephone that no column is left for is kept in the notes.
  EXPECT_EQ(In(outlook, row, "Notes"), "own\r\nPhone: 6");
}

TEST(CsvLayouts, GoogleLabelsEachGroupByItsTypes) {
  const CardLayout& google = GoogleLayout();
  const std::vector<std::string> row = RowOfCard(google, TypedCard());
  const char* const phones[][2] = {{"Mobile", "1"}, {"Work", "2"}, {"Home", "3"}, {"", "4"}};
  for (int k = 0; k < 4; ++k) {
    const std::string group = "Phone " + std::to_string(k + 1) + " - ";
    EXPECT_EQ(In(google, row, (group + "Label").c_str()), phones[k][0]);
    EXPECT_EQ(In(google, row, (group + "Value").c_str()), phones[k][1]);
  }
  EXPECT_EQ(In(google, row, "E-mail 1 - Label"), "Work");
  EXPECT_EQ(In(google, row, "Address 1 - Label"), "Work");
  EXPECT_EQ(In(google, row, "Address 1 - Street"), "1 Main St");
  EXPECT_EQ(In(google, row, "Address 1 - Postal Code"), "62701");
  EXPECT_EQ(In(google, row, "Notes"), "own\r\nPhone: 5\r\nPhone: 6\r\nPhone (fax): 7\r\nPhone (fax, work): 8");
}

Record Make(RecordKind kind, std::map<std::string, std::string> values, std::string notes = {}) {
  Record r{kind, std::vector<std::string>(Kind(kind).fields.size()), std::move(notes)};
  for (const auto& [field, value] : values) r.fields[FieldIndex(kind, field)] = value;
  return r;
}

// Neither layout has a column for the kind: a record comes back as what its values say, as a
// vCard without a kind does. A Site's name goes out as the organization's.
TEST(CsvLayouts, RecordsWithoutANameComeBackAsWhatTheirValuesSay) {
  struct Case {
    Record record;
    std::vector<Record> back;  // none for a row of blanks
  };
  const Case cases[] = {
      {Make(RecordKind::Site, {{"Name1", "Archive"}, {"Address1", "ftp://example.org"}}, "mirror"),
       {Make(RecordKind::Company, {{"Name1", "Archive"}, {"ws1", "ftp://example.org"}}, "mirror")}},
      {Make(RecordKind::Person, {{"company1", "Acme"}, {"email1", "a@acme.example"}}),
       {Make(RecordKind::Company, {{"Name1", "Acme"}, {"email1", "a@acme.example"}})}},
      // A company's telephone is a work one.
      {Make(RecordKind::Company, {{"phone2", "555"}}),
       {Make(RecordKind::Person, {{"phone1", "555"}}, "Types: Phone 1 (work)")}},
      {Make(RecordKind::Person, {{"nick2", "Second"}, {"dob1", "sometime in May"}}),
       {Make(RecordKind::Person, {{"nick1", "Second"}, {"dob1", "sometime in May"}})}},
      {Make(RecordKind::Person, {}), {}},
      {Make(RecordKind::Company, {}), {}},
  };
  for (const ExportFormat format : {ExportFormat::CsvOutlook, ExportFormat::CsvGoogle})
    for (const Case& c : cases) {
      const std::string text = ExportHeader(format) + ExportRecord(c.record, format);
      const std::vector<Item> items = ReadContacts(text);
      ASSERT_EQ(items.size(), c.back.size()) << text;
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].contact.record.kind, c.back[i].kind) << text;
        EXPECT_EQ(items[i].contact.record.fields, c.back[i].fields) << text;
        EXPECT_EQ(items[i].contact.record.notes, c.back[i].notes) << text;
      }
    }
  // A web address alone: the rows are read as vCards, and such a card is a Site.
  const Record site = Make(RecordKind::Site, {{"Address1", "http://example.net/"}});
  for (const ExportFormat format : {ExportFormat::CsvOutlook, ExportFormat::CsvGoogle}) {
    const std::vector<Item> items = ReadContacts(ExportHeader(format) + ExportRecord(site, format));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].contact.record.kind, RecordKind::Site);
    EXPECT_EQ(items[0].contact.record.fields, site.fields);
  }
}

// Export to Google's layout and import again: the types of telephones, e-mail addresses and
// addresses come back, in the fields' Types line and in the notes lines of the values that no
// field holds; so do an Apple label and a property that Google has no column for.
TEST(CsvLayouts, GoogleKeepsTheTypesOfEveryValue) {
  const Record cases[] = {
      Make(RecordKind::Person,
           {{"lastname1", "Lee"}, {"phone1", "1"}, {"phone2", "2"}, {"fax1", "3"}, {"email1", "a@work.example"},
            {"address1", "1 Main St"}, {"city1", "Springfield"}},
           "Types: Phone 1 (cell); Phone 2 (work); Fax (home); E-mail (work); Address (work)"),
      Make(RecordKind::Person, {{"lastname1", "Weiss"}, {"phone1", "1"}}, "Types: Phone 1 (B\xFCro)"),
      Make(RecordKind::Person, {{"lastname1", "Kim"}, {"phone1", "1"}, {"email1", "k@example.org"}, {"address1", "2 Elm"}},
           "E-mail (home): k@home.example\r\nPhone (pager): 4\r\nAddress (work): ; ; 1 Rue; Paris; ; 75002; France"),
      Make(RecordKind::Person, {{"lastname1", "Ode"}, {"phone1", "1"}}, "own text\r\nSkype: ode.l\r\nTypes: Phone 1 (cell)"),
      Make(RecordKind::Company, {{"Name1", "Acme"}, {"phone1", "1"}, {"email1", "info@acme.example"}, {"city1", "Oslo"}},
           "Types: Phone 1 (cell); Address (home)"),
  };
  for (const Record& r : cases) {
    const std::string text = ExportHeader(ExportFormat::CsvGoogle) + ExportRecord(r, ExportFormat::CsvGoogle);
    const std::vector<Item> items = ReadContacts(text);
    ASSERT_EQ(items.size(), 1u) << text;
    std::string why;
    const std::optional<Record> back = StorableContact(items[0].contact, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->kind, r.kind) << text;
    EXPECT_EQ(back->fields, r.fields) << text;
    EXPECT_EQ(back->notes, r.notes) << text;
  }
}

// The spreadsheet guard of our own layout: a value that a spreadsheet would run is marked, and
// the mark taken off again; an apostrophe that another program wrote before a name stays.
TEST(CsvLayouts, FormulasAreMarkedAsTextAndReadBack) {
  for (const ExportFormat format : {ExportFormat::CsvOutlook, ExportFormat::CsvGoogle}) {
    Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), "=notes"};
    r.fields[FieldIndex(RecordKind::Person, "lastname1")] = "=1+2";
    r.fields[FieldIndex(RecordKind::Person, "firstname1")] = "'quoted";
    r.fields[FieldIndex(RecordKind::Person, "phone1")] = "+41 44 000 00 00";
    const std::string row = ExportRecord(r, format);
    EXPECT_NE(row.find(",'=1+2,"), std::string::npos) << row;
    EXPECT_NE(row.find("''quoted,"), std::string::npos) << row;
    EXPECT_NE(row.find(",+41 44 000 00 00,"), std::string::npos) << row;
    EXPECT_NE(row.find(",'=notes,"), std::string::npos) << row;
    const std::vector<Item> items = ReadContacts(ExportHeader(format) + row);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].contact.record.fields, r.fields);
    EXPECT_EQ(items[0].contact.record.notes, r.notes);
  }
  const std::vector<Item> items = ReadContacts("First Name,Last Name,Mobile Phone\r\n'Bob',Lee,1\r\n");
  ASSERT_EQ(items.size(), 1u);
  ExpectFields(items[0].contact.record, {{"firstname1", "'Bob'"}, {"lastname1", "Lee"}, {"phone1", "1"}});
}

}  // namespace
}  // namespace tolvane
