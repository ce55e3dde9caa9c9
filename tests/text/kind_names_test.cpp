// The kinds' names: what the command line prints, our CSV's Kind column holds and our vCards'
// X-TOLVANE-KIND says, and how a name is read back.
#include <gtest/gtest.h>

#include "text/kind_names.h"

namespace tolvane {
namespace {

struct NamedKind {
  RecordKind kind;
  const char* name;
};
constexpr NamedKind kNamed[] = {
    {RecordKind::Person, "Person"}, {RecordKind::Company, "Company"}, {RecordKind::Site, "Site"}};

TEST(KindNames, AreTheNamesTheFilesCarry) {
  ASSERT_EQ(Kinds().size(), std::size(kNamed));
  for (const NamedKind& k : kNamed) EXPECT_STREQ(KindName(k.kind), k.name);
  EXPECT_EQ(KindNamesListed(), "Person, Company or Site");
}

TEST(KindNames, AreReadBackInAnyCaseAndNothingElseIsAKind) {
  const struct {
    const char* text;
    const KindInfo* kind;
  } cases[] = {
      {"Person", &Kind(RecordKind::Person)}, {"person", &Kind(RecordKind::Person)},
      {"COMPANY", &Kind(RecordKind::Company)}, {"sItE", &Kind(RecordKind::Site)},
      {"", nullptr}, {"Pers", nullptr}, {"Persons", nullptr}, {" Site", nullptr},
      {"Web Site, Ftp Site...", nullptr}, {"1", nullptr},
      {"S\xC3\x8DTE", nullptr},  // only A-Z and a-z are letters told apart by case
  };
  for (const auto& c : cases) EXPECT_EQ(KindNamed(c.text), c.kind) << c.text;
}

}  // namespace
}  // namespace tolvane
