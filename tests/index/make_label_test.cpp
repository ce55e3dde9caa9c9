#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/record_head.h"
#include "contacts/record_kind.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// A Person record with the given label fields and every other field empty.
Record Person(std::string last, std::string first, std::string nick) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), ""};
  r.fields[0] = std::move(last);
  r.fields[1] = std::move(first);
  r.fields[2] = std::move(nick);
  return r;
}

struct PersonCase {
  const char* last;
  const char* first;
  const char* nick;
  const char* label;
};

const PersonCase kPersonCases[] = {
    // Every combination of set and empty parts.
    {"Smith", "John", "Jo", "Smith, John  (Jo)"},
    {"Smith", "John", "", "Smith, John"},
    {"Smith", "", "Jo", "Smith  (Jo)"},
    {"Smith", "", "", "Smith"},
    {"", "John", "Jo", "John  (Jo)"},
    {"", "John", "", "John"},
    {"", "", "Jo", "Jo"},
    {"", "", "", ""},
    // A part of blanks is set.
    {"Smith", "John", " ", "Smith, John  ( )"},
    {" ", "", "", " "},
    {"", " ", "", " "},
    {"", "", "  ", "  "},
    {" ", " ", " ", " ,    ( )"},
    // Parts are copied as they are: no trimming, no change of case, no escaping.
    {" smith ", "JOHN", " jo ", " smith , JOHN  ( jo )"},
    {"O'Neil, Jr.", "(Ann)", "x)", "O'Neil, Jr., (Ann)  (x))"},
    {"M\xFCller", "J\xF6rg", "\xFF", "M\xFCller, J\xF6rg  (\xFF)"},
};

TEST(MakeLabel, PersonRuleThroughEveryEntryPoint) {
  for (const PersonCase& c : kPersonCases) {
    SCOPED_TRACE(std::string("[") + c.last + "|" + c.first + "|" + c.nick + "]");
    EXPECT_EQ(MakeLabel(RecordKind::Person, c.last, c.first, c.nick), c.label);
    EXPECT_EQ(MakeLabel(Person(c.last, c.first, c.nick)), c.label);
    EXPECT_EQ(LabelOf(RecordHead{'1', {c.last, c.first, c.nick}}), c.label);
  }
}

TEST(MakeLabel, LastNameHoldingCommaMatchesSeparateNames) {
  const std::string joined = MakeLabel(RecordKind::Person, "Smith, John", "", "");
  EXPECT_EQ(joined, "Smith, John");
  EXPECT_EQ(joined, MakeLabel(RecordKind::Person, "Smith", "John", ""));
}

TEST(MakeLabel, OnlyTheFirstNickNameCounts) {
  Record onlyLater = Person("", "", "");
  onlyLater.fields[3] = "Second";  // nick2
  onlyLater.fields[4] = "Third";   // nick3
  EXPECT_EQ(MakeLabel(onlyLater), "");

  Record named = Person("Smith", "John", "");
  named.fields[3] = "Second";
  named.fields[4] = "Third";
  named.fields[16] = "Acme";  // company1: no other field takes part either
  EXPECT_EQ(MakeLabel(named), "Smith, John");
}

TEST(MakeLabel, RecordWithMissingFieldsTakesThemAsEmpty) {
  EXPECT_EQ(MakeLabel(Record{RecordKind::Person, {"Smith"}, ""}), "Smith");
  EXPECT_EQ(MakeLabel(Record{RecordKind::Person, {"Smith", "John"}, ""}), "Smith, John");
  EXPECT_EQ(MakeLabel(Record{RecordKind::Person, {}, ""}), "");
}

struct NameCase {
  RecordKind kind;
  const char* name;
};

const NameCase kNameCases[] = {
    {RecordKind::Company, "Acme"},   {RecordKind::Company, ""},
    {RecordKind::Company, "   "},    {RecordKind::Company, " Acme, Inc.  (HQ) "},
    {RecordKind::Site, "Manuals"},   {RecordKind::Site, ""},
    {RecordKind::Site, " "},         {RecordKind::Site, "Smith, John  (Jo)"},
};

TEST(MakeLabel, CompanyAndSiteLabelIsTheNameUnchanged) {
  for (const NameCase& c : kNameCases) {
    const KindInfo& kind = Kind(c.kind);
    SCOPED_TRACE(std::string(1, kind.digit) + "[" + c.name + "]");
    EXPECT_EQ(MakeLabel(c.kind, c.name), c.name);
    // The later arguments and fields are not part of the label.
    EXPECT_EQ(MakeLabel(c.kind, c.name, "John", "Jo"), c.name);
    Record r{c.kind, std::vector<std::string>(kind.fields.size(), "other"), "notes"};
    r.fields[0] = c.name;
    EXPECT_EQ(MakeLabel(r), c.name);
    EXPECT_EQ(LabelOf(RecordHead{kind.digit, {c.name, "John", "Jo"}}), c.name);
  }
}

TEST(MakeLabel, HeadOfUnknownKindHasEmptyLabel) {
  for (const char digit : {'\0', '0', '4', '9', 'A', '!', '\xFF'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(digit)));
    EXPECT_EQ(LabelOf(RecordHead{digit, {"Smith", "John", "Jo"}}), "");
  }
}

}  // namespace
}  // namespace tolvane
