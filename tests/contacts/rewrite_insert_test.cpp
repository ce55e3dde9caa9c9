// A rewrite that puts records in between those of the file and checks the text of the records
// it takes out: what an undo is made of.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

const std::string kS = RecordBytes(SmithPerson()), kA = RecordBytes(AcmeCompany()),
                  kM = RecordBytes(ManualsSite());
// A record's text as the rewrite takes and puts it: without its last line end.
std::string TextOf(const std::string& bytes) { return bytes.substr(0, bytes.size() - 2); }
const std::string kOdd = Lines({"!\xFF" "9 of no kind", "line"});

struct InsertCase {
  const char* name;
  std::string before;
  std::size_t count;
  RecordChanges changes;
  RecordInsertions inserted;
  RecordTexts expected;
  std::optional<std::string> after;  // nothing: refused with both files as they were
  RecordTexts taken = {};
};

const InsertCase kCases[] = {
    {"BeforeTheFirst", kA + kM, 2, {}, {{1, TextOf(kS)}}, {}, kS + kA + kM},
    {"BetweenTwo", kS + kM, 2, {}, {{2, TextOf(kA)}}, {}, kS + kA + kM},
    {"AtTheEnd", kS + kA, 2, {}, {{3, TextOf(kM)}}, {}, kS + kA + kM},
    {"IntoAnEmptyFile", "", 0, {}, {{1, TextOf(kOdd)}}, {}, kOdd},
    {"AfterTheLinesBeforeAnyRecord", Lines({"stray"}) + kA, 1, {}, {{1, TextOf(kS)}}, {},
     Lines({"stray"}) + kS + kA},
    {"SeveralAtOnePlaceInTheirOrder", kS, 1, {}, {{2, TextOf(kM)}, {2, TextOf(kA)}}, {},
     kS + kM + kA},
    {"InPlaceOfOneTakenOut", kS + kA + kM, 3, {{2, std::nullopt}}, {{3, TextOf(kOdd)}},
     {{2, TextOf(kA)}}, kS + kOdd + kM, {{2, TextOf(kA)}}},
    {"TakenOutWithItsMarkerLineWhole", kS + kOdd + kM, 3, {{2, std::nullopt}}, {},
     {{2, TextOf(kOdd)}}, kS + kM, {{2, TextOf(kOdd)}}},
    {"PastTheEnd", kS, 1, {}, {{3, TextOf(kA)}}, {}, std::nullopt},
    {"TakenOutButNotAsExpected", kS + kA, 2, {{2, std::nullopt}}, {}, {{2, TextOf(kM)}},
     std::nullopt},
    {"ExpectedWithoutItsLastLine", kS + kA, 2, {{1, std::nullopt}}, {},
     {{1, TextOf(kS).substr(0, TextOf(kS).rfind("\r\n"))}}, std::nullopt},
    {"CountNotAsKnown", kS + kA, 3, {}, {{1, TextOf(kM)}}, {}, std::nullopt},
};

class RewriteInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(RewriteInsert, PutsRecordsInOrRefusesWithNothingChanged) {
  const InsertCase& c = GetParam();
  TempDir dir;
  dir.Write("info.dat", c.before);
  dir.Write("info.bak", "old");
  ContactFiles files(dir.path());
  RecordTexts taken;
  RewriteRules rules{IndexCheck(c.count)};
  rules.inserted = c.inserted;
  rules.expected = c.expected;
  rules.taken = &taken;
  if (!c.after) {
    EXPECT_THROW(RewriteRecords(files, c.changes, rules), IndexMismatch);
    EXPECT_EQ(dir.Read("info.dat"), c.before);
    EXPECT_EQ(dir.Read("info.bak"), "old");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
    return;
  }
  RewriteRecords(files, c.changes, rules);
  files.ReleaseRetiredBackup();
  EXPECT_EQ(dir.Read("info.dat"), *c.after);
  EXPECT_EQ(dir.Read("info.bak"), c.before);
  EXPECT_EQ(taken, c.taken);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteInsert, ::testing::ValuesIn(kCases), ByName());

}  // namespace
}  // namespace tolvane
