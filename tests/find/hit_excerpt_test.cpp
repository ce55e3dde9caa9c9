// What a row of Find's hits shows of a long value: the words around the match, with an ellipsis
// where the value goes on; and the part of a long line that the hit keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "find/find_contacts.h"
#include "find/hit_excerpt.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "index/load_index.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

// The excerpt with "..." for the ellipsis, to read in the table.
std::string Shown(const FindHit& hit, std::size_t chars) {
  std::string text = HitExcerpt(hit, chars);
  for (std::size_t at; (at = text.find(kExcerptEllipsis)) != std::string::npos;) text.replace(at, 1, "...");
  return text;
}

// A hit in `value` at the first `match`.
FindHit HitIn(std::string value, std::string_view match, std::size_t from = 0, bool cutAfter = false) {
  FindHit hit{1, RecordKind::Person, 19, std::move(value)};
  hit.matchBegin = hit.value.find(match);
  hit.matchEnd = hit.matchBegin + match.size();
  hit.from = from;
  hit.cutAfter = cutAfter;
  return hit;
}

struct ExcerptCase {
  const char* name;
  FindHit hit;
  std::size_t chars;
  std::string shown;
};
void PrintTo(const ExcerptCase& c, std::ostream* os) { *os << c.name; }

class Excerpt : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(Excerpt, ShowsTheWordsAroundTheMatch) {
  const ExcerptCase& c = GetParam();
  const std::string shown = Shown(c.hit, c.chars);
  EXPECT_EQ(shown, c.shown);
  // Never more than the room, ellipses counted as one character each.
  EXPECT_LE(HitExcerpt(c.hit, c.chars).size(), std::max<std::size_t>(c.chars, 3));
}

const std::string kNote = "Met at the fair in Leipzig, where she sold clocks; call about the tower clock in May";

INSTANTIATE_TEST_SUITE_P(
    Cases, Excerpt,
    ::testing::Values(
        ExcerptCase{"AValueThatFitsIsShownWhole", HitIn("Met at the fair", "fair"), 15, "Met at the fair"},
        ExcerptCase{"AMatchNearTheStartKeepsTheStart", HitIn(kNote, "fair"), 30, "Met at the fair in Leipzig,..."},
        ExcerptCase{"AMatchInTheMiddleIsShownWithTheWordsAroundIt", HitIn(kNote, "sold"), 30,
                    "...she sold clocks; call about..."},
        ExcerptCase{"AMatchNearTheEndShowsTheWordsBeforeItToTheEnd", HitIn(kNote, "tower"), 30,
                    "...about the tower clock in May"},
        ExcerptCase{"AMatchAtTheEndEndsWithTheValue", HitIn(kNote, "May"), 24, "...the tower clock in May"},
        ExcerptCase{"AValueCutBeforeBeginsWithAnEllipsis", HitIn("the tower clock", "clock", 5000), 40,
                    "...the tower clock"},
        ExcerptCase{"AValueCutAfterEndsWithAnEllipsis", HitIn("the tower clock", "tower", 0, true), 40,
                    "the tower clock..."},
        ExcerptCase{"AWordLongerThanTheRoomIsCut", HitIn("x " + std::string(40, 'a') + "needle", "needle"), 12,
                    "...aaaaaneedle"},
        ExcerptCase{"AWordLongerThanTheRoomIsCutOnBothSides",
                    HitIn("x " + std::string(40, 'a') + "needle" + std::string(40, 'c'), "needle"), 12, "...aneedleccc..."},
        ExcerptCase{"AMatchLongerThanTheRoomShowsItsStart", HitIn("intro " + std::string(30, 'b'), std::string(30, 'b')),
                    10, "...bbbbbbbb..."}));

// A match past the part of a line that a hit keeps: the part kept is the one around the match.
TEST(HitValue, AMatchBeyondTheLimitIsKeptWithTheWordsAroundIt) {
  const std::string line = std::string(kLabelPartLimit + 500, 'a') + " the needle here " + std::string(3000, 'z');
  TempDir dir;
  dir.Write("info.dat", RecordBytes(MakeRecord(RecordKind::Person, {"Lund", "Ada"}, "first line\r\n" + line)));
  ContactFiles files{dir.path()};
  ContactIndex index;
  LoadIndex(files, index);
  const ContactText text(files);
  const FindResult found = FindContacts(text, "NEEDLE");
  ASSERT_EQ(found.hits.size(), 1u);
  const FindHit& hit = found.hits[0];
  EXPECT_EQ(hit.value.size(), kLabelPartLimit);
  EXPECT_GT(hit.from, 0u);
  EXPECT_TRUE(hit.cutAfter);
  EXPECT_EQ(hit.value, line.substr(hit.from, kLabelPartLimit));
  EXPECT_EQ(hit.value.substr(hit.matchBegin, hit.matchEnd - hit.matchBegin), "needle");
  EXPECT_EQ(Shown(hit, 20), "...the needle here...");
}

// The match's end follows the collation: an accent or "ß" folded still ends where the bytes do.
TEST(HitValue, TheMatchEndsWhereItsLastLetterIs) {
  TempDir dir;
  dir.Write("info.dat", RecordBytes(MakeRecord(RecordKind::Person, {"Stra\xDF" "er M\xFCller", "Ada"})));
  ContactFiles files{dir.path()};
  ContactIndex index;
  LoadIndex(files, index);
  const ContactText text(files);
  for (const auto& [query, match] : {std::pair<const char*, const char*>{"muller", "M\xFCller"},
                                     {"strasser", "Stra\xDF" "er"}}) {
    SCOPED_TRACE(query);
    const FindResult found = FindContacts(text, query);
    ASSERT_EQ(found.hits.size(), 1u);
    const FindHit& hit = found.hits[0];
    EXPECT_EQ(hit.value.substr(hit.matchBegin, hit.matchEnd - hit.matchBegin), match);
    EXPECT_FALSE(hit.cutAfter);
    EXPECT_EQ(hit.from, 0u);
  }
}

}  // namespace
}  // namespace tolvane
