#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "contacts/file_error.h"
#include "index/collation.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using Labels = std::vector<std::string>;

// Fills the index the way the start-up load does: all labels, then one sort.
void Fill(ContactIndex& index, const Labels& labels) {
  index.BeginLoad();
  for (const std::string& label : labels) index.Loaded(label);
  index.EndLoad();
}

Labels TableOf(const ContactIndex& index) {
  Labels out;
  for (std::size_t k = 1; k <= index.LabelCount(); ++k) out.emplace_back(index.table().Label(k));
  return out;
}

Labels ListOf(const ContactIndex& index) {
  Labels out;
  for (std::size_t pos = 0; pos < index.list().Count(); ++pos) out.emplace_back(index.list().Text(pos));
  return out;
}

// The list must hold every record of the table once, in the order of CompareCollated, equal
// texts by their bytes and then by ordinal, and be the list that adding the table's labels
// one at a time gives.
void ExpectListMirrorsTable(const ContactIndex& index) {
  const SortedIndex& list = index.list();
  ASSERT_EQ(list.Count(), index.LabelCount());
  std::vector<int> seen(index.LabelCount() + 1, 0);
  for (std::size_t pos = 0; pos < list.Count(); ++pos) {
    const std::size_t k = list.OrdinalAt(pos);
    ASSERT_GE(k, 1u);
    ASSERT_LE(k, index.LabelCount());
    ++seen[k];
    EXPECT_EQ(list.Text(pos), index.table().Label(k));
    EXPECT_EQ(list.PositionOf(k), pos);
    if (pos == 0) continue;
    const std::string_view a = list.Text(pos - 1), b = list.Text(pos);
    const int c = CompareCollated(a, b);
    EXPECT_TRUE(c < 0 || (c == 0 && (a < b || (a == b && list.OrdinalAt(pos - 1) < k))))
        << "entries " << pos - 1 << " and " << pos << " out of order";
  }
  for (std::size_t k = 1; k <= index.LabelCount(); ++k) EXPECT_EQ(seen[k], 1) << "record " << k;
  EXPECT_EQ(index.table().Label(index.LabelCount() + 1), "");

  ContactIndex oneByOne;
  for (const std::string& label : TableOf(index)) oneByOne.Added(label);
  for (std::size_t pos = 0; pos < list.Count(); ++pos)
    EXPECT_EQ(oneByOne.list().OrdinalAt(pos), list.OrdinalAt(pos)) << "entry " << pos;
}

// Follows the list through what it is told, as a view would, and notes every change as
// "+pos" (insert), "-pos" (remove) or "reset".
class Follower final : public ListObserver {
 public:
  explicit Follower(const ContactIndex& index) : index_(index), mirror_(ListOf(index)) {}

  const std::string& told() const { return told_; }
  const Labels& mirror() const { return mirror_; }

  void BeforeInsert(std::size_t pos) override {
    Begin('+', pos);
    EXPECT_LE(pos, mirror_.size());
    EXPECT_EQ(index_.list().Count(), mirror_.size()) << "list changed before it was told";
  }
  void AfterInsert() override {
    End('+');
    ASSERT_LE(pos_, mirror_.size());
    mirror_.insert(mirror_.begin() + static_cast<std::ptrdiff_t>(pos_), std::string(index_.list().Text(pos_)));
  }
  void BeforeRemove(std::size_t pos) override {
    Begin('-', pos);
    ASSERT_LT(pos, mirror_.size());
    EXPECT_EQ(index_.list().Text(pos), mirror_[pos]) << "list changed before it was told";
  }
  void AfterRemove() override {
    End('-');
    ASSERT_LT(pos_, mirror_.size());
    mirror_.erase(mirror_.begin() + static_cast<std::ptrdiff_t>(pos_));
  }
  void BeforeReset() override { Begin('r', 0); }
  void AfterReset() override {
    End('r');
    mirror_ = ListOf(index_);
  }

 private:
  void Begin(char what, std::size_t pos) {
    EXPECT_EQ(open_, 0) << "a change began inside another";
    open_ = what;
    pos_ = pos;
    if (!told_.empty()) told_ += ' ';
    told_ += what == 'r' ? std::string("reset") : what + std::to_string(pos);
  }
  void End(char what) {
    EXPECT_EQ(open_, what) << "a change ended that had not begun";
    open_ = 0;
  }

  const ContactIndex& index_;
  Labels mirror_;
  std::string told_;
  char open_ = 0;
  std::size_t pos_ = 0;
};

const Labels kWithDuplicates = {"Smith", "Acme", "acme", "Bravo", "Acme"};

TEST(ContactIndex, EveryEntryReachesItsOwnRecordEqualLabelsInFileOrder) {
  ContactIndex index;
  Fill(index, kWithDuplicates);
  ExpectListMirrorsTable(index);
  EXPECT_EQ(ListOf(index), (Labels{"acme", "Acme", "Acme", "Bravo", "Smith"}));
  // The first Acme is record 2, the second record 5; acme, next to them, is told apart.
  const std::size_t expected[] = {3, 2, 5, 4, 1};
  for (int pos = 0; pos < 5; ++pos) EXPECT_EQ(index.FindOrdinal(pos), expected[pos]) << pos;
  EXPECT_EQ(index.FindOrdinal(-1), 0u);

  // The second Acme deleted, the first is still record 2.
  index.Deleted(index.FindOrdinal(2));
  EXPECT_EQ(TableOf(index), (Labels{"Smith", "Acme", "acme", "Bravo"}));
  EXPECT_EQ(index.FindOrdinal(0), 3u);
  EXPECT_EQ(index.FindOrdinal(1), 2u);
}

TEST(ContactIndex, EmptyLabelIsAnEntryLikeAnyOther) {
  ContactIndex index;
  Fill(index, {"Bravo", "", "Alpha", ""});
  EXPECT_EQ(ListOf(index), (Labels{"", "", "Alpha", "Bravo"}));
  EXPECT_EQ(index.FindOrdinal(0), 2u);
  EXPECT_EQ(index.FindOrdinal(1), 4u);
  EXPECT_EQ(index.FindOrdinal(2), 3u);
}

struct UpdateCase {
  const char* name;
  Labels before;
  std::function<void(ContactIndex&)> update;
  Labels table;      // table entries 1 to LabelCount afterwards
  Labels list;       // list entries afterwards, top to bottom
  std::string told;  // what the observer was told
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

void Delete(ContactIndex& index, std::size_t k) { index.Deleted(k); }

const UpdateCase kUpdates[] = {
    {"DeleteFirstOfThree", {"A", "B", "C"}, [](ContactIndex& i) { Delete(i, 1); },
     {"B", "C"}, {"B", "C"}, "-0"},
    {"DeleteLast", {"A", "B", "C"}, [](ContactIndex& i) { Delete(i, 3); },
     {"A", "B"}, {"A", "B"}, "-2"},
    {"DeleteMiddle", {"C", "A", "B"}, [](ContactIndex& i) { Delete(i, 2); },
     {"C", "B"}, {"B", "C"}, "-0"},
    {"DeleteOnly", {"A"}, [](ContactIndex& i) { Delete(i, 1); }, {}, {}, "-0"},
    {"DeleteFirstOfEqualLabels", kWithDuplicates, [](ContactIndex& i) { Delete(i, i.FindOrdinal(1)); },
     {"Smith", "acme", "Bravo", "Acme"}, {"acme", "Acme", "Bravo", "Smith"}, "-1"},
    {"DeleteLaterOfEqualLabels", kWithDuplicates, [](ContactIndex& i) { Delete(i, 5); },
     {"Smith", "Acme", "acme", "Bravo"}, {"acme", "Acme", "Bravo", "Smith"}, "-2"},
    {"AddSortingFirstIsStoredLast", {"B", "C", "D"}, [](ContactIndex& i) { i.Added("Aardvark"); },
     {"B", "C", "D", "Aardvark"}, {"Aardvark", "B", "C", "D"}, "+0"},
    {"AddSortingLast", {"A", "B"}, [](ContactIndex& i) { i.Added("c"); },
     {"A", "B", "c"}, {"A", "B", "c"}, "+2"},
    {"AddEqualLabelGoesAfterIt", {"Acme", "B"}, [](ContactIndex& i) { i.Added("Acme"); },
     {"Acme", "B", "Acme"}, {"Acme", "Acme", "B"}, "+1"},
    {"AddCaseDifferingLabel", {"acme"}, [](ContactIndex& i) { i.Added("Acme"); },
     {"acme", "Acme"}, {"acme", "Acme"}, "+1"},
    {"AddToEmpty", {}, [](ContactIndex& i) { i.Added(""); }, {""}, {""}, "+0"},
    {"EditMovingDown", {"Alpha", "Bravo", "Charlie"}, [](ContactIndex& i) { i.Edited(1, "Zulu"); },
     {"Zulu", "Bravo", "Charlie"}, {"Bravo", "Charlie", "Zulu"}, "-0 +2"},
    {"EditMovingUp", {"Alpha", "Bravo", "Charlie"}, [](ContactIndex& i) { i.Edited(3, "Aaron"); },
     {"Alpha", "Bravo", "Aaron"}, {"Aaron", "Alpha", "Bravo"}, "-2 +0"},
    {"EditKeepingLabel", {"Alpha", "Bravo", "Charlie"}, [](ContactIndex& i) { i.Edited(2, "Bravo"); },
     {"Alpha", "Bravo", "Charlie"}, {"Alpha", "Bravo", "Charlie"}, "-1 +1"},
    {"EditToEmpty", {"Alpha", "Bravo"}, [](ContactIndex& i) { i.Edited(2, ""); },
     {"Alpha", ""}, {"", "Alpha"}, "-1 +0"},
    {"EditChangingOnlyCase", {"Acme", "acme"}, [](ContactIndex& i) { i.Edited(2, "ACME"); },
     {"Acme", "ACME"}, {"Acme", "ACME"}, "-0 +1"},
    {"EditOneOfEqualLabels", {"Acme", "Acme", "Acme"}, [](ContactIndex& i) { i.Edited(1, "Zed"); },
     {"Zed", "Acme", "Acme"}, {"Acme", "Acme", "Zed"}, "-0 +2"},
    {"Reload", {"B", "A"}, [](ContactIndex& i) { Fill(i, {"C", "b", "a"}); },
     {"C", "b", "a"}, {"a", "b", "C"}, "reset"},
};

class IndexUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(IndexUpdate, TableListAndObserverFollow) {
  const UpdateCase& c = GetParam();
  ContactIndex index;
  Fill(index, c.before);
  Follower follower(index);
  index.SetObserver(&follower);
  c.update(index);
  index.SetObserver(nullptr);

  EXPECT_EQ(index.LabelCount(), c.table.size());
  EXPECT_EQ(TableOf(index), c.table);
  EXPECT_EQ(ListOf(index), c.list);
  ExpectListMirrorsTable(index);
  EXPECT_EQ(follower.told(), c.told);
  EXPECT_EQ(follower.mirror(), c.list);
}

INSTANTIATE_TEST_SUITE_P(Updates, IndexUpdate, ::testing::ValuesIn(kUpdates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContactIndex, TableGrowsPastTwoThousand) {
  constexpr std::size_t kCount = 2500;
  Labels labels;
  for (std::size_t i = 0; i < kCount; ++i) {
    // A scrambled order, so that list position and ordinal differ.
    const std::size_t n = (i * 7919) % kCount;
    labels.push_back((n % 2 ? "contact " : "Contact ") + std::to_string(10000 + n));
  }
  ContactIndex index;
  Fill(index, labels);
  ASSERT_EQ(index.LabelCount(), kCount);
  EXPECT_EQ(TableOf(index), labels);
  ExpectListMirrorsTable(index);
  const int last = static_cast<int>(kCount) - 1;
  EXPECT_EQ(index.list().Text(static_cast<std::size_t>(last)), "contact 12499");
  const std::size_t k = index.FindOrdinal(last);
  EXPECT_GT(k, 2000u);
  EXPECT_EQ(index.table().Label(k), "contact 12499");

  index.Deleted(2001);
  EXPECT_EQ(index.LabelCount(), kCount - 1);
  EXPECT_EQ(index.table().Label(2001), labels[2001]);
  EXPECT_EQ(index.table().Label(kCount), "");
  index.Added("Zulu");
  index.Added("Yankee");
  EXPECT_EQ(index.LabelCount(), kCount + 1);
  EXPECT_EQ(index.table().Label(kCount + 1), "Yankee");
  EXPECT_EQ(index.FindOrdinal(last + 1), kCount);
  EXPECT_EQ(index.CheckFor(kCount + 1).count(), kCount + 1);
  ExpectListMirrorsTable(index);
}

TEST(ContactIndex, CheckForNamesCountOrdinalAndLabel) {
  ContactIndex index;
  Fill(index, kWithDuplicates);
  const IndexCheck check = index.CheckFor(3);
  EXPECT_EQ(check.count(), 5u);
  EXPECT_EQ(check.ordinal(), 3u);
  EXPECT_EQ(check.label(), "acme");

  index.Deleted(2);
  const IndexCheck after = index.CheckFor(4);
  EXPECT_EQ(after.count(), 4u);
  EXPECT_EQ(after.ordinal(), 4u);
  EXPECT_EQ(after.label(), "Acme");
}

TEST(ContactIndex, FailedLoadEndsTheResetItBegan) {
  testing::TempDir dir;
  ContactFiles files(dir / "no such folder");
  ContactIndex index;
  Fill(index, {"Alpha"});
  Follower follower(index);
  index.SetObserver(&follower);
  try {
    LoadIndex(files, index);
    ADD_FAILURE() << "the load did not fail";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), -ENOENT);
  }
  index.SetObserver(nullptr);
  EXPECT_EQ(follower.told(), "reset");
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_TRUE(follower.mirror().empty());
}

int Sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
  const char* a;
  const char* b;
  int sign;
};

// CompareNoCase: letters and accents count, case does not.
const CompareCase kCompares[] = {
    {"acme", "ACME", 0},
    {"Smith, John", "SMITH, JOHN", 0},
    {"\xC9", "\xE9", 0},                    // E acute
    {"\xC0\xC1\xC2\xC7", "\xE0\xE1\xE2\xE7", 0},
    {"\xD6\xD8\xDE", "\xF6\xF8\xFE", 0},    // O diaeresis, O stroke, thorn
    {"\x8A", "\x9A", 0},                    // S caron
    {"\x8C", "\x9C", 0},                    // OE
    {"\x8E", "\x9E", 0},                    // Z caron
    {"\x9F", "\xFF", 0},                    // Y diaeresis
    {"e", "\xE9", -1},                      // an accent counts
    {"E", "\xE9", -1},
    {"STRASSE", "stra\xDF" "e", -1},        // sharp s is "ss" with a difference
    {"\xDF", "\xFF", -1},
    {"a", "B", -1},
    {"b", "A", 1},
    {"z", "\xE9", 1},                       // accented letters sort with their base letters
    {"Z", "\xC9", 1},
    {"\xC9" "cole", "\xE9" "toile", -1},
    {"abc", "abd", -1},
    {"ab", "ABC", -1},
    {"", "a", -1},
    {"", "", 0},
    {"a\x01" "b", "AB", 0},                 // control characters weigh nothing
    {"Acme ", "acme", 1},
};

TEST(CompareNoCase, CountsLettersAndAccentsNotCase) {
  for (const CompareCase& c : kCompares) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.sign);
  }
}

TEST(SortedIndex, AccentedLabelsSortWithTheirLettersLowerCaseFirst) {
  ContactIndex index;
  Fill(index, {"\xE9toile", "Zoe", "\xE9" "cole", "apple", "\xC9" "cole", "\x9A" "a", "\x8A" "A"});
  EXPECT_EQ(ListOf(index),
            (Labels{"apple", "\xE9" "cole", "\xC9" "cole", "\xE9toile", "\x9A" "a", "\x8A" "A", "Zoe"}));
  ExpectListMirrorsTable(index);
}

TEST(SortedIndex, TypedPrefixFindsLettersWhateverTheirAccentsAndCase) {
  ContactIndex index;
  Fill(index, {"Zoe", "Emma", "\xC9mile", "Adam", "emil", "\xC6" "bel\xF8", "Aebi", "Stra\xDF" "e"});
  ASSERT_EQ(ListOf(index), (Labels{"Adam", "\xC6" "bel\xF8", "Aebi", "emil", "\xC9mile", "Emma",
                                   "Stra\xDF" "e", "Zoe"}));
  const std::pair<const char*, std::size_t> cases[] = {
      {"e", 3},       {"\xC9", 3},   {"EMI", 3},  {"\xE9mile", 4}, {"emm", 5},
      {"ae", 1},      {"\xE6", 1},   {"aebi", 2}, {"strass", 6},   {"STRA\xDF", 6},
      {"z", 7},       {"", 0},       {"\x01", 0}, {"x", 8},        {"zoey", 8},
      {"emile ", 8},
  };
  for (const auto& [prefix, pos] : cases) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(index.list().FirstWithPrefix(prefix), pos);
  }
}

}  // namespace
}  // namespace tolvane
