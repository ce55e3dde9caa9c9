// A rewrite of a file of many megabytes asks the system to write the new file out as it goes,
// in ranges that follow one another from its first byte; that is only a hint: when the system
// refuses it, the same bytes are written and nothing is told.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "contacts/rewrite.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

// Notes every range it is asked to write back, and refuses them all when told to.
class WritebackLog : public ForwardingFileSystem {
 public:
  explicit WritebackLog(int refusal = 0) : refusal_(refusal) {}
  int StartWriteback(int fd, std::int64_t offset, std::int64_t n) override {
    ranges.emplace_back(offset, n);
    return refusal_ ? -refusal_ : ForwardingFileSystem::StartWriteback(fd, offset, n);
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;

 private:
  int refusal_;
};

// About 20 MB: many ranges' worth.
std::vector<Record> ManyRecords() {
  std::vector<Record> records;
  for (int i = 0; i < 60'000; ++i)
    records.push_back(MakeRecord(RecordKind::Person,
                                 {"Surname " + std::to_string(i), "Given", "", std::string(280, 'x')},
                                 "notes " + std::to_string(i)));
  return records;
}

TEST(WriteBehind, RangesFollowOneAnotherAndARefusalChangesNothing) {
  const std::vector<Record> records = ManyRecords();
  std::string before, after;
  for (std::size_t i = 0; i < records.size(); ++i) {
    before += RecordBytes(records[i]);
    if (i != 1) after += RecordBytes(records[i]);
  }
  for (const int refusal : {0, EIO, ENOSYS}) {
    SCOPED_TRACE(refusal);
    TempDir dir;
    dir.Write("info.dat", before);
    ContactFiles files(dir.path());
    WritebackLog log(refusal);
    WriteOutcome written;
    {
      ScopedFileSystem scope(&log);
      written = RewriteRecords(files, {{2, std::nullopt}}, {IndexCheck(records.size())});
    }
    EXPECT_EQ(written.flushError, 0);
    const std::string got = dir.Read("info.dat");
    ASSERT_EQ(got.size(), after.size());
    EXPECT_TRUE(got == after);
    EXPECT_EQ(dir.Read("info.bak"), before);
    // Ranges of the new file, each after the one before, from its first byte on.
    ASSERT_GE(log.ranges.size(), 2u);
    std::int64_t next = 0;
    for (const auto& [offset, n] : log.ranges) {
      EXPECT_EQ(offset, next);
      EXPECT_GT(n, 0);
      next = offset + n;
    }
    EXPECT_LE(next, static_cast<std::int64_t>(after.size()));
  }
}

}  // namespace
}  // namespace tolvane
