// Records read from blocks of info.dat on other cores must be exactly the records that the
// walk through TextFile reads: the same kinds, fields and notes, in the same order, however
// the file is cut into blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/record_blocks.h"
#include "contacts/record_walk.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::TempDir;

struct Seen {
  char digit;
  bool known;
  Record record;
  bool operator==(const Seen& o) const {
    return digit == o.digit && known == o.known &&
           (!known || (record.kind == o.record.kind && record.fields == o.record.fields &&
                       record.notes == o.record.notes));
  }
};

const char* const kFiles[] = {
    "",
    "no record at all\r\n",
    "text before\r\n!\xFF" "3\r\nSite\r\nhttp://s/\r\nnote one\r\nnote two\r\n",
    "!\xFF" "3\r\nSite\r\nhttp://s/\r\n\r\n!\xFF" "2\r\nAcme\r\n",           // a Company cut short
    "!\xFF" "3\r\nA\r\n!\xFF" "3\r\nB\r\nb\r\nn\r\n",                         // a marker among fields
    "!\xFF" "9\r\nunknown kind\r\n!\xFF\r\n!\xFF" "3\r\nS\r\nu\r\nx",         // no line end at the end
    "!\xFF" "3\r\nS\nwith LF\r\nu\rn1\r\n\r\n\r\nn4\r\n",                     // LF alone is ordinary
    "!\xFF" "3\r\nS\r\nu\r\nnotes\r\n\x1A!\xFF" "3\r\nafter the mark\r\n",    // the end-of-file mark
    "!\xFF" "3\r\nS\r\nu\r\n!ot a marker\r\n\n!\xFF" "3\r\nnot at a line start\r\n",
    "!\xFF" "1\r\nSmith\r\nJohn\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "notes\r\n!\xFF" "3\r\nS\r\nu\r\n",
};

std::vector<Seen> Walked(const TempDir& dir) {
  ContactFiles files(dir.path());
  std::vector<Seen> seen;
  WalkRecords(files, [&](std::size_t, char digit, const Record* r) {
    seen.push_back({digit, r != nullptr, r ? *r : Record{}});
  });
  return seen;
}

std::vector<Seen> FromBlocks(const TempDir& dir, std::size_t blockBytes) {
  std::vector<Seen> seen;
  RecordBlocks blocks(dir / "info.dat", blockBytes);
  std::string block;
  while (blocks.Next(block)) {
    ForEachRecord(block, [&](char digit, const Record* r) {
      seen.push_back({digit, r != nullptr, r ? *r : Record{}});
    });
  }
  return seen;
}

TEST(RecordBlocks, GiveTheRecordsOfTheWalkHoweverTheFileIsCut) {
  for (const char* bytes : kFiles) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    TempDir dir;
    dir.Write("info.dat", bytes);
    const std::vector<Seen> walked = Walked(dir);
    for (std::size_t blockBytes : {1u, 2u, 3u, 7u, 64u, 1u << 20}) {
      EXPECT_TRUE(FromBlocks(dir, blockBytes) == walked) << "blocks of " << blockBytes;
    }
  }
}

TEST(RecordBlocks, CutEveryBlockBeforeAMarkerLine) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += "!\xFF" "3\r\nsite " + std::to_string(i) + "\r\nhttp://x/\r\n\r\n";
  dir.Write("info.dat", bytes);
  RecordBlocks blocks(dir / "info.dat", 100);
  std::string block, joined;
  int count = 0;
  while (blocks.Next(block)) {
    EXPECT_TRUE(block.starts_with("!\xFF")) << block;
    joined += block;
    ++count;
  }
  EXPECT_EQ(joined, bytes);
  EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace tolvane
