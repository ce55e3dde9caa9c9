// Which near-copies are the same entry, and the record that merging them makes.
#include "exchange/duplicates.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "support/fixtures.h"

namespace tolvane {
namespace {

using Values = std::initializer_list<std::pair<const char*, std::string>>;

Record Of(RecordKind kind, Values values, std::string notes = {}) {
  Record r = testing::MakeRecord(kind, {}, std::move(notes));
  for (const auto& [field, value] : values) r.fields.at(FieldIndex(kind, field)) = value;
  return r;
}
Record Person(Values values, std::string notes = {}) { return Of(RecordKind::Person, values, std::move(notes)); }
Record Company(Values values, std::string notes = {}) { return Of(RecordKind::Company, values, std::move(notes)); }

using Groups = std::vector<std::vector<std::size_t>>;

Groups GroupsOf(std::vector<Record> records) {
  std::vector<std::optional<Record>> in(records.begin(), records.end());
  return FindDuplicates(in);
}

struct Pair {
  const char* why;
  Record a, b;
  bool same;
};

TEST(FindDuplicates, NearCopiesGroupOrStayApart) {
  const Pair cases[] = {
      {"name with case, accents, blanks and marks set aside",
       Person({{"lastname1", "Schr\xF6" "der"}, {"firstname1", "Zo\xEB"}}),
       Person({{"lastname1", "SCHRODER"}, {"firstname1", " zoe."}}), true},
      {"the whole name in the last name field", Person({{"lastname1", "Schr\xF6" "der"}, {"firstname1", "Zo\xEB"}}),
       Person({{"lastname1", "Schroder, Zoe"}}), true},
      {"\xDF" " is ss", Person({{"lastname1", "Strau\xDF"}}), Person({{"lastname1", "Strauss"}}), true},
      {"an apostrophe and a hyphen", Company({{"Name1", "O'Brien-Smith Ltd"}}),
       Company({{"Name1", "obrien smith ltd."}}), true},
      {"another letter", Person({{"lastname1", "Schr\xF6" "der"}, {"firstname1", "Zo\xEB"}}),
       Person({{"lastname1", "Schr\xF6" "der"}, {"firstname1", "Zoey"}}), false},
      {"a digit counts", Company({{"Name1", "Wikip\xE9" "dia 24"}}), Company({{"Name1", "Wikipedia 6"}}), false},
      {"the nick name does not", Person({{"lastname1", "Lind"}, {"nick1", "Mo"}}),
       Person({{"lastname1", "Lind"}, {"nick1", "Bo"}}), true},
      {"no name is no name in common", Person({{"nick1", "Mo"}}), Person({{"nick1", "Bo"}}), false},
      {"a name of marks alone", Company({{"Name1", "--"}}), Company({{"Name1", "?"}}), false},
      {"the same name but of another kind", Person({{"lastname1", "Acme"}}), Company({{"Name1", "Acme"}}), false},
      {"e-mail without regard to case", Person({{"lastname1", "A"}, {"email1", "Maren@Example.org"}}),
       Person({{"lastname1", "B"}, {"email1", "maren@example.org"}}), true},
      {"e-mail of a notes line", Person({{"lastname1", "A"}, {"email1", "m@x.org"}}),
       Person({{"lastname1", "B"}}, "E-mail (work): M@x.org"), true},
      {"another e-mail", Person({{"lastname1", "A"}, {"email1", "m@x.org"}}),
       Person({{"lastname1", "B"}, {"email1", "m@x.com"}}), false},
      {"phone by its digits", Person({{"lastname1", "A"}, {"phone1", "030 123-4567"}}),
       Person({{"lastname1", "B"}, {"phone2", "(030) 1234567"}}), true},
      {"country code for the trunk 0", Person({{"lastname1", "A"}, {"phone1", "+49 30 1234567"}}),
       Person({{"lastname1", "B"}, {"phone1", "030 1234567"}}), true},
      {"00 for +", Person({{"lastname1", "A"}, {"phone1", "+49 30 1234567"}}),
       Person({{"lastname1", "B"}, {"phone1", "0049 30 1234567"}}), true},
      {"a country code of one digit, no trunk", Person({{"lastname1", "A"}, {"phone1", "+1 555 010 0199"}}),
       Person({{"lastname1", "B"}, {"phone1", "(555) 010-0199"}}), true},
      {"two countries", Person({{"lastname1", "A"}, {"phone1", "+49 30 1234567"}}),
       Person({{"lastname1", "B"}, {"phone1", "+43 30 1234567"}}), false},
      {"a country code is at most three digits", Person({{"lastname1", "A"}, {"phone1", "+4912 30 1234567"}}),
       Person({{"lastname1", "B"}, {"phone1", "030 1234567"}}), false},
      {"another number", Person({{"lastname1", "A"}, {"phone1", "030 1234567"}}),
       Person({{"lastname1", "B"}, {"phone1", "030 1234568"}}), false},
      {"an extension is no number", Person({{"lastname1", "A"}, {"phone1", "12"}}),
       Person({{"lastname1", "B"}, {"phone2", "12"}}), false},
      {"a shared fax is an office's", Person({{"lastname1", "A"}, {"fax1", "030 1234567"}}),
       Person({{"lastname1", "B"}, {"fax1", "030 1234567"}}), false},
      {"empty fields are nothing in common", Person({{"lastname1", "A"}}), Person({{"lastname1", "B"}}), false},
  };
  for (const Pair& c : cases) {
    const Groups expected = c.same ? Groups{{1, 2}} : Groups{};
    EXPECT_EQ(GroupsOf({c.a, c.b}), expected) << c.why;
  }
}

TEST(FindDuplicates, GroupsCarryOnAndKeepFileOrder) {
  const Groups groups = GroupsOf({
      Person({{"lastname1", "Lindqvist"}, {"firstname1", "Maren"}}),         // 1
      Company({{"Name1", "Acme"}, {"phone1", "555 0100 99"}}),                // 2
      Person({{"lastname1", "Berg"}}),                                        // 3
      Person({{"lastname1", "Lindqvist"}, {"email1", "ml@x.org"}}),           // 4: not the name of 1
      Person({{"lastname1", "LINDQVIST"}, {"firstname1", "Maren"}, {"email1", "ML@x.org"}}),  // 5
      Company({{"Name1", "ACME Inc"}, {"phone2", "5550100 99"}}),             // 6
  });
  EXPECT_EQ(groups, (Groups{{1, 4, 5}, {2, 6}}));
}

TEST(FindDuplicates, RecordsOfNoKnownKindAreInNoGroup) {
  std::vector<std::optional<Record>> records{std::nullopt, Company({{"Name1", "Acme"}}), std::nullopt,
                                             Company({{"Name1", "acme"}})};
  EXPECT_EQ(FindDuplicates(records), (Groups{{2, 4}}));
}

TEST(FindDuplicates, KeysAsWritten) {
  EXPECT_EQ(PhoneKeyOf("+49 (30) 123-4567").digits, "49301234567");
  EXPECT_TRUE(PhoneKeyOf(" +49 30 1234567").international);
  EXPECT_EQ(PhoneKeyOf("030 1234567").digits, "301234567");
  EXPECT_FALSE(PhoneKeyOf("030 1234567").international);
  EXPECT_EQ(PhoneKeyOf("12345").digits, "");
  EXPECT_EQ(NameKeyOf("\xC9" "mile"), NameKeyOf("emile"));
  EXPECT_EQ(NameKeyOf(" .,;:-'()"), "");
}

struct MergeCase {
  const char* why;
  std::vector<Record> records;
  Record expected;
};

TEST(MergeRecords, EveryValueKept) {
  const MergeCase cases[] = {
      {"an empty field is filled from the others",
       {Person({{"lastname1", "Lind"}}), Person({{"lastname1", "Lind"}, {"phone1", "555"}}),
        Person({{"lastname1", "Lind"}, {"phone1", "777"}})},
       Person({{"lastname1", "Lind"}, {"phone1", "555"}}, "Phone: 777")},
      {"a second phone and e-mail go to the notes",
       {Person({{"lastname1", "Lind"}, {"phone1", "555"}, {"email1", "a@b"}}),
        Person({{"lastname1", "Lind"}, {"phone1", "556"}, {"email1", "c@d"}})},
       Person({{"lastname1", "Lind"}, {"phone1", "555"}, {"email1", "a@b"}}, "Phone: 556\r\nE-mail: c@d")},
      {"a value the record holds in another field is not repeated",
       {Person({{"lastname1", "Lind"}, {"phone2", "555"}}), Person({{"lastname1", "Lind"}, {"phone1", "555"}})},
       Person({{"lastname1", "Lind"}, {"phone1", "555"}, {"phone2", "555"}})},
      {"the fax by its kind, other fields by their notes names",
       {Person({{"lastname1", "Lind"}, {"fax1", "1"}, {"firstname1", "Mo"}, {"dob1", "1970-01-01"}}),
        Person({{"lastname1", "LIND"}, {"fax1", "2"}, {"firstname1", "Mo"}, {"dob1", "1971-01-01"}})},
       Person({{"lastname1", "Lind"}, {"fax1", "1"}, {"firstname1", "Mo"}, {"dob1", "1970-01-01"}},
              "Last name: LIND\r\nDate of birth: 1971-01-01\r\nPhone (fax): 2")},
      {"an address goes whole, its parts in their places",
       {Company({{"Name1", "Acme"}, {"address1", "Kaj 1"}, {"city1", "G\xF6" "teborg"}}),
        Company({{"Name1", "Acme"}, {"address1", "Torg 2"}, {"apt1", "3"}, {"city1", "Malm\xF6"}, {"zip1", "211 20"}})},
       Company({{"Name1", "Acme"}, {"address1", "Kaj 1"}, {"city1", "G\xF6" "teborg"}},
               "Address: ; 3; Torg 2; Malm\xF6" "; ; 211 20")},
      {"an empty address is filled whole from one other",
       {Company({{"Name1", "Acme"}}), Company({{"Name1", "Acme"}, {"city1", "Lund"}}),
        Company({{"Name1", "Acme"}, {"address1", "Gata 4"}, {"city1", "Ume\xE5"}})},
       Company({{"Name1", "Acme"}, {"city1", "Lund"}}, "Address: ; ; Gata 4; Ume\xE5")},
      {"a backslash in a value is written as the form writes it",
       {Person({{"lastname1", "Lind"}, {"email1", "a@b"}}), Person({{"lastname1", "Lind"}, {"email1", "x\\y@b"}})},
       Person({{"lastname1", "Lind"}, {"email1", "a@b"}}, "E-mail: x\\\\y@b")},
      {"notes joined, no line twice; the others' UID and Types lines left out",
       {Person({{"lastname1", "Lind"}, {"email1", "a@b"}}, "met at\r\nthe fair\r\nUID: one"),
        Person({{"lastname1", "Lind"}, {"email1", "c@d"}},
               "the fair\r\nUID: two\r\nTypes: E-mail (work)\r\nE-mail: a@b\r\nloves jazz"),
        Person({{"lastname1", "Lind"}, {"email1", "c@d"}}, "loves jazz")},
       Person({{"lastname1", "Lind"}, {"email1", "a@b"}},
              "met at\r\nthe fair\r\nUID: one\r\nE-mail: c@d\r\nloves jazz")},
      {"the kept record's own notes stay as they are",
       {Person({{"lastname1", "Lind"}}, "x\r\n\r\nx"), Person({{"lastname1", "Lind"}}, "x\r\ny")},
       Person({{"lastname1", "Lind"}}, "x\r\n\r\nx\r\ny")},
  };
  for (const MergeCase& c : cases) {
    const Record merged = MergeRecords(c.records);
    EXPECT_EQ(merged.kind, c.expected.kind) << c.why;
    EXPECT_EQ(merged.fields, c.expected.fields) << c.why;
    EXPECT_EQ(merged.notes, c.expected.notes) << c.why;
  }
}

}  // namespace
}  // namespace tolvane
