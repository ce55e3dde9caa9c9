// The load and Find on a system that refuses some or all of their threads: the same list, the
// same label table and the same hits as with every thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find/find_contacts.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/refused_threads.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::RefusedThreads;

struct Outcome {
  std::vector<std::string> list;  // the labels in the list's order
  std::vector<std::size_t> hits;  // the records Find found
};

// Loaded on four threads in ranges of 64 KiB, sorted on four, then searched.
Outcome LoadAndFind(const testing::TempDir& dir) {
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index, LoadOptions{.threads = 4, .rangeBytes = 64 * 1024});
  Outcome o;
  for (std::size_t i = 0; i < index.list().Count(); ++i) o.list.emplace_back(index.list().Text(i));
  const ContactText text(files);
  for (const FindHit& h : FindContacts(text, "needle").hits) o.hits.push_back(h.k);
  return o;
}

TEST(RefusedThreads, TheLoadAndFindGiveWhatEveryThreadGives) {
  // Over 8 MB, so that Find reads the file on several threads too.
  testing::TempDir dir;
  std::string bytes;
  constexpr std::size_t n = 300000;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::string name = "Person " + std::to_string((k * 7919) % n) + (k % 50000 == 3 ? " Needle" : "");
    bytes += testing::RecordBytes(Record{RecordKind::Site, {name, "x"}, ""});
  }
  dir.Write("info.dat", bytes);
  const Outcome all = LoadAndFind(dir);
  ASSERT_EQ(all.list.size(), n);
  ASSERT_EQ(all.hits, (std::vector<std::size_t>{3, 50003, 100003, 150003, 200003, 250003}));
  for (const int refusedFrom : {1, 2, 4}) {
    const RefusedThreads refused(refusedFrom);
    const Outcome some = LoadAndFind(dir);
    EXPECT_TRUE(some.list == all.list) << "the list differs, starts refused from start " << refusedFrom;
    EXPECT_EQ(some.hits, all.hits) << "starts refused from start " << refusedFrom;
    EXPECT_GE(RefusedThreads::Asked(), refusedFrom);
  }
}

}  // namespace
}  // namespace tolvane
