// The printed phone and address list as lines: what each kind of record gives, which parts are
// left out when empty, the zip before the city, Windows-1252 turned into UTF-8, and the list's
// order and choice of entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "exchange/phone_list.h"
#include "index/contact_index.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

using Line = PhoneListLine::Kind;
using Lines = std::vector<PhoneListLine>;

// A record of `kind` with the fields named set.
Record Make(RecordKind kind, const std::map<std::string, std::string>& values) {
  Record record{kind, std::vector<std::string>(Kind(kind).fields.size()), "notes are never printed"};
  for (const auto& [name, value] : values) {
    const std::size_t i = FieldIndex(kind, name);
    EXPECT_LT(i, record.fields.size()) << name;
    record.fields.at(i) = value;
  }
  return record;
}

struct LinesCase {
  const char* what;
  Record record;
  Lines lines;
};

TEST(PhoneList, EachKindGivesItsLabelPhonesEmailAndAddressBelow) {
  const LinesCase cases[] = {
      {"a person with everything",
       Make(RecordKind::Person, {{"lastname1", "Lindqvist"}, {"firstname1", "Maren"}, {"phone1", "555-1"},
                                 {"phone2", "555-2"}, {"fax1", "555-9"}, {"email1", "m@l.se"},
                                 {"address1", "Kaj 1"}, {"apt1", "3 tr"}, {"zip1", "411 04"},
                                 {"city1", "G\xF6teborg"}, {"state1", "VG"}, {"country1", "Sweden"},
                                 {"title1", "Dr"}, {"company1", "Acme"}, {"dob1", "1970-01-01"}}),
       {{Line::Entry, {"Label", "555-1", "555-2", "m@l.se"}},
        {Line::Address, {"Kaj 1", "3 tr", "411 04 G\xC3\xB6teborg", "VG", "Sweden"}}}},
      {"a person with nothing but a name",
       Make(RecordKind::Person, {{"lastname1", "Solo"}}), {{Line::Entry, {"Label"}}}},
      {"the second phone alone, a city without a zip",
       Make(RecordKind::Person, {{"phone2", "7"}, {"city1", "Oslo"}}),
       {{Line::Entry, {"Label", "7"}}, {Line::Address, {"Oslo"}}}},
      {"a zip without a city, a country alone",
       Make(RecordKind::Person, {{"zip1", "0150"}, {"country1", "Norway"}}),
       {{Line::Entry, {"Label"}}, {Line::Address, {"0150", "Norway"}}}},
      {"a company",
       Make(RecordKind::Company, {{"Name1", "Acme"}, {"phone1", "1"}, {"email1", "a@acme"},
                                  {"address1", "Road 2"}, {"zip1", "10115"}, {"city1", "Berlin"},
                                  {"ws1", "https://acme"}}),
       {{Line::Entry, {"Label", "1", "a@acme"}}, {Line::Address, {"Road 2", "10115 Berlin"}}}},
      {"a site gives its web address and no address line",
       Make(RecordKind::Site, {{"Name1", "Docs"}, {"Address1", "https://docs"}}),
       {{Line::Entry, {"Label", "https://docs"}}}},
      {"a site without an address",
       Make(RecordKind::Site, {{"Name1", "Docs"}}), {{Line::Entry, {"Label"}}}},
      {"blanks count as set, as they do in the label",
       Make(RecordKind::Person, {{"phone1", " "}, {"apt1", " "}}),
       {{Line::Entry, {"Label", " "}}, {Line::Address, {" "}}}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(PhoneListLines(c.record, "Label"), c.lines) << c.what;
}

TEST(PhoneList, TheLabelIsTurnedIntoUtf8) {
  const Lines lines = PhoneListLines(Make(RecordKind::Company, {}), "Caf\xE9 \x80");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].parts, std::vector<std::string>{"Caf\xC3\xA9 \xE2\x82\xAC"});
}

// An index of the records' labels, loaded as the start-up load does, in file order.
struct Book {
  explicit Book(std::vector<Record> r) : records(std::move(r)) {
    index.BeginLoad();
    for (const Record& record : records) index.Loaded(MakeLabel(record));
    index.EndLoad();
  }
  std::vector<Record> records;
  ContactIndex index;
};

std::vector<std::string> EntryLabels(const PhoneList& list) {
  std::vector<std::string> labels;
  for (const PhoneListLine& line : list.lines)
    if (line.kind == Line::Entry) labels.push_back(line.parts.at(0));
  return labels;
}

TEST(PhoneList, EntriesFollowTheListsOrderEachWithItsOwnAddress) {
  const Book book({Make(RecordKind::Person, {{"lastname1", "Zander"}, {"city1", "Zug"}}),
                   Make(RecordKind::Company, {{"Name1", "acme"}, {"city1", "Aarau"}}),
                   Make(RecordKind::Site, {{"Name1", "Mozilla"}}),
                   Make(RecordKind::Person, {{"lastname1", "Berg"}, {"city1", "Bern"}})});
  const PhoneList list = MakePhoneList("book", "2027-01-01", book.index.list(), [&](std::size_t k) {
    return &book.records.at(k - 1);
  });
  EXPECT_EQ(list.book, "book");
  EXPECT_EQ(list.date, "2027-01-01");
  const Lines expected = {{Line::Entry, {"acme"}},   {Line::Address, {"Aarau"}}, {Line::Entry, {"Berg"}},
                          {Line::Address, {"Bern"}}, {Line::Entry, {"Mozilla"}},  {Line::Entry, {"Zander"}},
                          {Line::Address, {"Zug"}}};
  EXPECT_EQ(list.lines, expected);
}

TEST(PhoneList, OnlyTheChosenRecordsAreListedAndEqualLabelsKeepFileOrder) {
  const Book book({Make(RecordKind::Person, {{"lastname1", "Same"}, {"phone1", "first"}}),
                   Make(RecordKind::Person, {{"lastname1", "Other"}}),
                   Make(RecordKind::Person, {{"lastname1", "Same"}, {"phone1", "second"}})});
  const auto chosen = [&](std::set<std::size_t> ks) {
    return MakePhoneList("b", "d", book.index.list(), [&, ks](std::size_t k) -> const Record* {
      return ks.count(k) ? &book.records.at(k - 1) : nullptr;
    });
  };
  EXPECT_EQ(chosen({1, 2, 3}).lines,
            (Lines{{Line::Entry, {"Other"}}, {Line::Entry, {"Same", "first"}}, {Line::Entry, {"Same", "second"}}}));
  EXPECT_EQ(chosen({3}).lines, (Lines{{Line::Entry, {"Same", "second"}}}));
  EXPECT_THAT(EntryLabels(chosen({})), ::testing::IsEmpty());
}

TEST(PhoneList, TheBookIsNamedByItsFolderAndTheDateIsIsoForm) {
  EXPECT_EQ(BookName(ContactFiles("/home/ann/Contacts")), "Contacts");
  EXPECT_EQ(BookName(ContactFiles("/home/ann/Contacts/")), "Contacts");
  EXPECT_EQ(BookName(ContactFiles("/home/ann/Contacts/./")), "Contacts");
  EXPECT_EQ(BookName(ContactFiles("/")), "/");
  EXPECT_THAT(Today(), ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
}

}  // namespace
}  // namespace tolvane
