// A rewrite of a file many times the reading buffer's size, whose records pass through the
// bulk copy: every buffer boundary falls somewhere inside a line, a line end, a marker line or
// a long line, and lines end with CR LF, with a CR alone or with nothing at the end. The new
// file is compared byte for byte with one built from the lines alone.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "contacts/rewrite.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

struct Line {
  std::string text;
  bool loneCr = false;  // stored with a CR alone, which the rewrite writes as CR LF
};
using RecordLines = std::vector<Line>;  // the marker line first

// About 3 MB of records of every kind, with long lines, empty notes and lines of one byte.
std::vector<RecordLines> MakeRecords(unsigned seed) {
  std::mt19937 random(seed);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  std::vector<RecordLines> records;
  std::size_t bytes = 0;
  while (bytes < 3'000'000) {
    const int kind = 1 + static_cast<int>(random() % 3);
    const std::size_t fields = kind == 1 ? 19 : kind == 2 ? 12 : 2;
    RecordLines r{{std::string("!\xFF") + static_cast<char>('0' + kind), chance(2)}};
    const std::size_t lines = fields + random() % 4;
    for (std::size_t i = 0; i < lines; ++i) {
      std::string text;
      if (chance(1)) text.assign(100'000 + random() % 300'000, 'x');  // longer than a buffer
      else if (!chance(10)) text = "value " + std::to_string(random());
      if (chance(3)) text += '\n';  // an LF inside a line is an ordinary character
      r.push_back({text, chance(3)});
      bytes += text.size() + 2;
    }
    records.push_back(std::move(r));
  }
  return records;
}

std::string Stored(const std::vector<RecordLines>& records, bool lastLineEnds) {
  std::string out;
  for (const RecordLines& r : records)
    for (const Line& line : r) out += line.text + (line.loneCr ? "\r" : "\r\n");
  if (!lastLineEnds) out.resize(out.size() - (records.back().back().loneCr ? 1 : 2));
  return out;
}

std::string Rewritten(const std::vector<RecordLines>& records) {
  std::string out;
  for (const RecordLines& r : records)
    for (const Line& line : r) out += line.text + "\r\n";
  return out;
}

class LongCopy : public ::testing::TestWithParam<unsigned> {};

TEST_P(LongCopy, EveryRecordButTheChangedOneGoesOnWholeWithItsLineEndsMadeWhole) {
  const std::vector<RecordLines> records = MakeRecords(GetParam());
  const bool lastLineEnds = GetParam() % 2 == 0;
  const std::size_t n = records.size();
  const Record replacement = MakeRecord(RecordKind::Site, {"replaced", "https://example.org"});
  for (const std::size_t k : {std::size_t{1}, std::size_t{2}, n / 3, n / 2 + 1, n - 1, n}) {
    TempDir dir;
    dir.Write("info.dat", Stored(records, lastLineEnds));
    ContactFiles files(dir.path());
    std::vector<RecordLines> expected = records;
    RecordChanges changes;
    if (k % 2) {
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k - 1));
      changes[k] = std::nullopt;
    } else {
      RecordLines& r = expected[k - 1];
      r = {{"!\xFF" "3"}, {"replaced"}};  // a Site's marker line, whatever the kind was
      r.push_back({"https://example.org"});
      r.push_back({""});  // the notes
      changes[k] = replacement;
    }
    RewriteRecords(files, changes, {IndexCheck(n), /*kindMayChange=*/true});
    const std::string got = dir.Read("info.dat");
    const std::string want = Rewritten(expected);
    ASSERT_EQ(got.size(), want.size()) << "record " << k << " of " << n;
    ASSERT_TRUE(got == want) << "record " << k << " of " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongCopy, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace tolvane
