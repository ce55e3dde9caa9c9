// The set that import's test of duplicates uses: texts are the same only when their bytes
// are, whatever their hashes say, and none is lost as the set grows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/key_set.h"

namespace tolvane {
namespace {

TEST(KeySet, TextsWithTheSameHashAreTheSameOnlyWhenTheirBytesAre) {
  KeySet set;
  const std::string a = "Doe, Jane\njane@example.org", b = "Doe, Jane\njane@example.com";
  set.Insert(a, 7);
  EXPECT_TRUE(set.Contains(a, 7));
  EXPECT_FALSE(set.Contains(b, 7)) << "a hash shared by two texts made them one";
  EXPECT_FALSE(set.Contains(a, 8));
  set.Insert(b, 7);
  set.Insert(std::string(a), 7);  // the same text again is not a second one
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.Contains(b, 7));
  EXPECT_FALSE(set.Contains("", 7));
  EXPECT_FALSE(KeySet{}.Contains(a, 7));
}

TEST(KeySet, EveryTextIsFoundAfterTheSetHasGrownPastItsRoom) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("key " + std::to_string(i));
  for (const std::size_t room : {0u, 10u, 5000u}) {
    KeySet set;
    set.Reserve(room);
    // Every fourth text has a hash that many share, so that their runs of slots are long.
    const auto hash = [&](std::size_t i) { return i % 4 == 0 ? std::uint64_t{42} : KeyHash(texts[i]); };
    for (std::size_t i = 0; i < texts.size(); i += 2) set.Insert(texts[i], hash(i));
    EXPECT_EQ(set.size(), texts.size() / 2) << "room " << room;
    for (std::size_t i = 0; i < texts.size(); ++i)
      ASSERT_EQ(set.Contains(texts[i], hash(i)), i % 2 == 0) << texts[i] << ", room " << room;
  }
}

}  // namespace
}  // namespace tolvane
