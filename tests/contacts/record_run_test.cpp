#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "contacts/record_format.h"
#include "contacts/record_run.h"

namespace tolvane {
namespace {

// The run found the plain way, a search per marker line and one for a CR alone.
RecordRun PlainRun(std::string_view block, std::size_t records) {
  std::size_t passed = 0;
  std::size_t stop = NextMarkerLine(block, 0);
  while (stop < block.size() && passed < records) {
    ++passed;
    stop = NextMarkerLine(block, stop + 1);
  }
  std::size_t lone = stop;
  for (std::size_t i = 0; i < stop; ++i)
    if (block[i] == kCR && (i + 1 == stop || block[i + 1] != kLF)) {
      lone = i;
      break;
    }
  if (lone == stop && stop < block.size()) return {stop, passed};
  std::size_t end = 0;
  for (std::size_t i = lone; i > 0; --i)
    if (block[i - 1] == kCR) {
      end = i + 1;
      break;
    }
  passed = 0;
  for (std::size_t m = NextMarkerLine(block, 0); m < end; m = NextMarkerLine(block, m + 1)) ++passed;
  return {end, passed};
}

void ExpectSameRun(const std::string& block, std::size_t records) {
  const RecordRun want = PlainRun(block, records);
  const RecordRun got = FindRecordRun(block, records);
  EXPECT_EQ(got.end, want.end) << testing::PrintToString(block) << " records " << records;
  EXPECT_EQ(got.records, want.records) << testing::PrintToString(block) << " records " << records;
}

struct RunCase {
  const char* name;
  std::string block;
  std::size_t records;
  RecordRun run;
};

TEST(RecordRun, StopsAtTheRecordAfterThemAtACrAloneOrBeforeAnOpenLine) {
  const std::string r1 = "!\xFF" "1\r\nSmith\r\n", r2 = "!\xFF" "2\r\nAcme\r\n";
  const std::string pad(70, 'x');  // makes the records cross a 64-byte step
  const RunCase cases[] = {
      {"two of three", r1 + r2 + r1, 2, {r1.size() + r2.size(), 2}},
      {"none: up to the first", r1 + r2, 0, {0, 0}},
      {"all, the last line ends the block", r1 + r2, 5, {r1.size() + r2.size(), 2}},
      {"open last line", r1 + "Smi", 5, {r1.size(), 1}},
      {"CR in the last byte", r1 + "Smith\r", 5, {r1.size(), 1}},
      {"CR alone in a record", r1 + "a\rb\r\n" + r2, 5, {r1.size(), 1}},
      {"CR alone in the first line", "!\xFF" "1\r" + r2, 5, {0, 0}},
      {"LF alone is text", r1 + "a\nb\r\n" + r2, 1, {r1.size() + 5, 1}},
      {"0xFF inside a line", "!\xFF" "1 \xFF\xFF\r\n!x\xFF\r\n" + r2, 1, {13, 1}},
      {"marker after a CR LF past 64 bytes", r1 + pad + "\r\n" + r2 + r1, 2,
       {r1.size() + pad.size() + 2 + r2.size(), 2}},
      {"CR alone past 64 bytes", r1 + pad + "\r" + r2, 5, {r1.size(), 1}},
      {"lines before the first record", "x\r\ny\r\n" + r1 + r2, 1, {6 + r1.size(), 1}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordRun got = FindRecordRun(c.block, c.records);
    EXPECT_EQ(got.end, c.run.end);
    EXPECT_EQ(got.records, c.run.records);
    ExpectSameRun(c.block, c.records);
  }
}

// Blocks made of the bytes that matter, in every mix, agree with the plain way for every
// count of records asked for.
TEST(RecordRun, AgreesWithTheSearchPerMarkerLine) {
  std::mt19937 random(7);
  const char bytes[] = {'\r', '\n', '!', '\xFF', 'a', '1'};
  for (int trial = 0; trial < 4000; ++trial) {
    std::string block;
    const std::size_t size = random() % 300;
    // Mostly whole lines and marker lines, with a stray byte now and then.
    while (block.size() < size) {
      const unsigned pick = random() % 10;
      if (pick < 3) block += "!\xFF" "1\r\n";
      else if (pick < 7) block += std::string(random() % 40, 'a') + "\r\n";
      else block += bytes[random() % sizeof bytes];
    }
    for (std::size_t records : {0, 1, 2, 3, 7, 1000}) ExpectSameRun(block, records);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tolvane
