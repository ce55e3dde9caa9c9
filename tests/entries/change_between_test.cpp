// The change between every record's text before a sync and after it: the records between the
// first and the last ones in common, by their ordinals in each file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "entries/change_between.h"
#include "support/fixtures.h"

namespace tolvane {
namespace {

using namespace std::string_literals;

// Records too large to be held, known by their hash and size.
const HeldRecordText kLarge(0x1234, kLargestTaken + 1), kOtherLarge(0x4321, kLargestTaken + 1);

struct BetweenCase {
  const char* name;
  AllRecordTexts before, after;
  bool changed = true;
  RecordTexts taken = {}, put = {};
  bool undoable = true;
};

const BetweenCase kCases[] = {
    {"TheSame", {"a"s, "b"s, "c"s}, {"a"s, "b"s, "c"s}, false},
    {"BothEmpty", {}, {}, false},
    {"OneReplacedInTheMiddle", {"a"s, "b"s, "c"s}, {"a"s, "B"s, "c"s}, true, {{2, "b"}}, {{2, "B"}}},
    {"AppendedAtTheEnd", {"a"s, "b"s}, {"a"s, "b"s, "c"s, "d"s}, true, {}, {{3, "c"}, {4, "d"}}},
    {"DeletedAtTheStart", {"a"s, "b"s, "c"s}, {"c"s}, true, {{1, "a"}, {2, "b"}}, {}},
    {"IntoAnEmptyFile", {}, {"a"s, "b"s}, true, {}, {{1, "a"}, {2, "b"}}},
    {"AllDeleted", {"a"s, "b"s}, {}, true, {{1, "a"}, {2, "b"}}, {}},
    // The first and the last changed records bound it; those between go whole.
    {"TwoApartTakeAllBetween", {"a"s, "b"s, "c"s, "d"s, "e"s}, {"a"s, "B"s, "c"s, "D"s, "e"s}, true,
     {{2, "b"}, {3, "c"}, {4, "d"}}, {{2, "B"}, {3, "c"}, {4, "D"}}},
    {"ReplacedAndAppended", {"a"s, "b"s}, {"a"s, "B"s, "n"s}, true, {{2, "b"}}, {{2, "B"}, {3, "n"}}},
    // Common records at the start are not counted again at the end.
    {"RepeatedRecordDeleted", {"x"s, "x"s, "x"s}, {"x"s, "x"s}, true, {{3, "x"}}, {}},
    {"RepeatedRecordAdded", {"x"s}, {"x"s, "x"s}, true, {}, {{2, "x"}}},
    {"MovedToTheEnd", {"a"s, "b"s, "c"s}, {"b"s, "c"s, "a"s}, true, {{1, "a"}, {2, "b"}, {3, "c"}},
     {{1, "b"}, {2, "c"}, {3, "a"}}},
    // A large record outside the change leaves it undoable; inside, on either side, not.
    {"LargeRecordKeptOutside", {kLarge, "b"s, "c"s}, {kLarge, "b"s, "C"s}, true, {{3, "c"}}, {{3, "C"}}},
    {"LargeRecordTakenOut", {"a"s, kLarge, "c"s}, {"a"s, "c"s}, true, {}, {}, false},
    {"LargeRecordPutIn", {"a"s, "c"s}, {"a"s, kLarge, "c"s}, true, {}, {}, false},
    {"LargeRecordBetweenChanges", {"a"s, kLarge, "c"s}, {"A"s, kLarge, "C"s}, true, {}, {}, false},
    {"LargeRecordKeptAtTheEnd", {"a"s, kLarge}, {"A"s, kLarge}, true, {{1, "a"}}, {{1, "A"}}},
    {"LargeRecordChanged", {"a"s, kLarge}, {"a"s, kOtherLarge}, true, {}, {}, false},
};

class ChangeBetweenTexts : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ChangeBetweenTexts, HoldsTheRecordsBetweenThoseInCommon) {
  const BetweenCase& c = GetParam();
  const std::optional<RecordChange> change = ChangeBetween(c.before, c.after, ChangeKind::Sync);
  ASSERT_EQ(change.has_value(), c.changed);
  if (!change) return;
  EXPECT_EQ(change->kind, ChangeKind::Sync);
  EXPECT_EQ(change->label, "");
  EXPECT_EQ(change->countBefore, c.before.size());
  EXPECT_EQ(change->countAfter, c.after.size());
  EXPECT_EQ(change->undoable, c.undoable);
  EXPECT_EQ(change->before, c.taken);
  EXPECT_EQ(change->after, c.put);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeBetweenTexts, ::testing::ValuesIn(kCases), testing::ByName());

}  // namespace
}  // namespace tolvane
