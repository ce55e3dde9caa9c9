// The sort of the whole table at the end of a load (SortedIndex::Rebuild) against the list that
// adding the labels one at a time gives, on any number of threads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "contacts/contact_files.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using Labels = std::vector<std::string>;

std::vector<std::size_t> OrderOf(const SortedIndex& list) {
  std::vector<std::size_t> order;
  for (std::size_t pos = 0; pos < list.Count(); ++pos) order.push_back(list.OrdinalAt(pos));
  return order;
}

// The reference: every label inserted where it belongs, one after the other, in file order.
std::vector<std::size_t> InsertedOneByOne(const LabelTable& table) {
  ContactIndex index;
  for (std::size_t k = 1; k <= table.Count(); ++k) index.Added(std::string(table.Label(k)));
  return OrderOf(index.list());
}

const unsigned kAllThreads = std::max(3u, std::thread::hardware_concurrency());
const unsigned kThreadCounts[] = {1, 2, kAllThreads};

// Labels that sort by their letters, then accents, then case, then bytes, then ordinal: equal
// ones, ones of other case or accents, letters of two weights (æ, ß), the "l·" pair, control
// characters that weigh nothing, and keys shorter, as long as and longer than an entry holds.
Labels TrickyLabels() {
  const Labels words = {
      "", "a", "A", "\xE1", "\xC1", "\xE0", "ae", "\xE6", "\xC6", "AE", "ss", "\xDF", "s\xDF",
      "ll", "l\xB7l", "L\xB7L", "l\xB7", "\xB7", "ab", "a\x01" "b", "\x01", "\x02\x03", "Ab",
      "abcdefgh", "abcdefgH", "abcdefg\xE8", "abcdefghi", "abcdefghI", "\xC9mile", "emile", "Emile",
      "\xE9mile", "Smith, John  (Jo)", "smith, john  (jo)", "Smith, John  (JO)", "Smith, John",
      "M\xFCller", "Mueller", "Muller", "MULLER", "\x8Aimek", "\x9Aimek", "Simek", "\xA0", " ", "1",
      "\xBD", "\xFF", "\x9F",
  };
  Labels labels = words;
  // Long labels that differ only far into their keys: in case or accent at the end, or in a
  // byte that weighs nothing.
  const std::string stem = "Lindstr\xF6m-Halvorsen, Sigrid Ingeborg";
  for (const char* tail : {"a", "A", "\xE1", "\x01" "a", "", "ae", "\xE6"})
    labels.push_back(stem + tail);
  for (const std::string& a : words)
    for (const std::string& b : {std::string("x"), std::string("X"), std::string("\xE1")})
      labels.push_back(a + " " + b);
  // Each label three times over, scattered through the file.
  Labels table = labels;
  table.insert(table.end(), labels.rbegin(), labels.rend());
  for (std::size_t i = 0; i < labels.size(); ++i) table.push_back(labels[(i + labels.size() / 2) % labels.size()]);
  return table;
}

TEST(Rebuild, TrickyLabelsInTheOrderOfInsertionOnAnyNumberOfThreads) {
  ContactIndex index;
  index.BeginLoad();
  for (const std::string& label : TrickyLabels()) index.Loaded(label);
  index.EndLoad();
  const std::vector<std::size_t> expected = InsertedOneByOne(index.table());
  for (const unsigned threads : kThreadCounts) {
    index.BeginLoad();
    for (const std::string& label : TrickyLabels()) index.Loaded(label);
    index.EndLoad(threads);
    EXPECT_EQ(OrderOf(index.list()), expected) << threads << " threads";
  }
}

TEST(Rebuild, MoreThreadsThanLabels) {
  for (const Labels& labels : {Labels{"b"}, Labels{"B", "b", "\xE1"}}) {
    ContactIndex index;
    index.BeginLoad();
    for (const std::string& label : labels) index.Loaded(label);
    index.EndLoad(8);
    EXPECT_EQ(OrderOf(index.list()), InsertedOneByOne(index.table()));
  }
}

TEST(Rebuild, EmptyTableGivesEmptyList) {
  ContactIndex index;
  index.BeginLoad();
  index.EndLoad(4);
  EXPECT_EQ(index.list().Count(), 0u);
}

#ifdef TOLVANE_GENERATOR
// The generator's files (bench/generate_contacts.cpp), loaded as at start-up on a given number
// of threads, for the reading as for the sort.
class GeneratedFile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GeneratedFile, SortedAsByInsertionOnAnyNumberOfThreads) {
  testing::TempDir dir;
  const std::string command = std::string(TOLVANE_GENERATOR) + " " + std::to_string(GetParam()) +
                              " 1 " + (dir / "info.dat");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::size_t> expected;
  for (const unsigned threads : kThreadCounts) {
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index, LoadOptions{.threads = threads});
    ASSERT_EQ(index.LabelCount(), GetParam());
    if (expected.empty()) expected = InsertedOneByOne(index.table());
    EXPECT_EQ(OrderOf(index.list()), expected) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Records, GeneratedFile, ::testing::Values(1000, 10000, 100000));
#endif

}  // namespace
}  // namespace tolvane
