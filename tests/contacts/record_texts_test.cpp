// Every record's text as the reader gives it is the text a rewrite takes out of the same file:
// an undo of a change told from them finds its records as it expects them.

#include <gtest/gtest.h>

#include <string>

#include "contacts/hash.h"
#include "contacts/record_texts.h"
#include "contacts/rewrite.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

struct TextsCase {
  const char* name;
  std::string bytes;
};

const std::string kS = RecordBytes(SmithPerson()), kA = RecordBytes(AcmeCompany());

const TextsCase kCases[] = {
    {"PlainRecords", kS + kA + RecordBytes(ManualsSite())},
    {"LinesBeforeTheFirstRecordBelongToNone", "stray\r\nlines\r\n" + kS},
    // A CR alone ends a line; an LF alone is a byte of its line.
    {"LoneCrAndLfLineEnds", "!\xFF" "2\rAcme\nLtd\r\r\r\nnote\r" + kS},
    {"LastLineWithoutItsEnd", kS + "!\xFF" "3\r\nManuals\r\nhttps://m.example/"},
    {"MarkerLineAloneAtTheEnd", kA + "!\xFF" "1"},
    {"EmptyLinesAtTheEndOfTheNotes", kA + "!\xFF" "3\r\nM\r\nu\r\nnote\r\n\r\n\r\n"},
    {"OfNoKindAndCutShort", "!\xFF" "9 odd\r\nline\r\n!\xFF" "1\r\nOnly\r\n" + kA},
    {"NothingAfterTheEndMark", kS + "\x1A" + kA},
};

class RecordTextsOfFile : public ::testing::TestWithParam<TextsCase> {};

TEST_P(RecordTextsOfFile, AreTheTextsARewriteTakesOut) {
  TempDir dir;
  dir.Write("info.dat", GetParam().bytes);
  ContactFiles files(dir.path());
  const AllRecordTexts texts = ReadAllRecordTexts(files);
  ASSERT_FALSE(texts.empty());

  RecordChanges all;
  for (std::size_t k = 1; k <= texts.size(); ++k) all.emplace(k, std::nullopt);
  RecordTexts taken;
  RewriteRules rules{IndexCheck(texts.size())};
  rules.keepOldAsBackup = false;
  rules.taken = &taken;
  RewriteRecords(files, all, rules);  // refused unless the file holds texts.size() records
  ASSERT_EQ(taken.size(), texts.size());
  for (const auto& [k, text] : taken) {
    ASSERT_TRUE(texts[k - 1].text) << "record " << k;
    EXPECT_EQ(*texts[k - 1].text, text) << "record " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordTextsOfFile, ::testing::ValuesIn(kCases), ByName());

TEST(RecordTextsOfFile, NoFileHoldsNone) {
  TempDir dir;
  ContactFiles files(dir.path());
  EXPECT_TRUE(ReadAllRecordTexts(files).empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>());  // not even a lock file
}

// One past the largest kept whole: its size and hash only, and the records beside it whole.
TEST(RecordTextsOfFile, ARecordTooLargeIsHeldByItsHash) {
  const std::string head = "!\xFF" "3\r\nManuals\r\nhttps://m.example/\r\n";
  const std::string large = head + std::string(kLargestTaken + 1 - head.size(), 'n');
  TempDir dir;
  dir.Write("info.dat", kS + large + "\r\n" + kA);
  ContactFiles files(dir.path());
  const AllRecordTexts texts = ReadAllRecordTexts(files);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, kS.substr(0, kS.size() - 2));
  EXPECT_FALSE(texts[1].text);
  EXPECT_EQ(texts[1].size, large.size());
  EXPECT_EQ(texts[1].hash, Fnv1a64(large));
  EXPECT_EQ(texts[2].text, kA.substr(0, kA.size() - 2));
}

}  // namespace
}  // namespace tolvane
