// A merge as one change of info.dat: the kept record replaced, the others gone, info.bak the
// file before it, the index in step; refused with nothing written once the file has changed.
#include "entries/merge_entries.h"

#include <gtest/gtest.h>

#include "contacts/index_mismatch.h"
#include "contacts/record_lines.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::MakeRecord;
using testing::RecordBytes;

Record Person(std::string last, std::string first, std::string notes = {}) {
  return MakeRecord(RecordKind::Person, {std::move(last), std::move(first)}, std::move(notes));
}

struct Book {
  testing::TempDir dir;
  ContactFiles files{dir.path()};
  ContactIndex index;
  std::string bytes;
  explicit Book(const std::vector<Record>& records) {
    for (const Record& r : records) bytes += RecordBytes(r);
    dir.Write("info.dat", bytes);
    LoadIndex(files, index);
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (std::size_t k = 1; k <= index.LabelCount(); ++k) labels.emplace_back(index.table().Label(k));
    return labels;
  }
};

TEST(MergeEntries, OneChangeKeptFirstOthersGone) {
  const std::vector<Record> records = {Person("Lind", "Mo"), Person("Berg", "Al"), Person("LIND", "Mo", "x"),
                                       Person("Ek", "Bo"), Person("lind", "mo")};
  Book book(records);
  const auto read = ReadAllRecords(book.files, book.index);
  ASSERT_EQ(read.size(), 5u);
  const Record merged = Person("Lind", "Mo", "Last name: LIND\r\nx");
  const std::map<std::size_t, Record> group = {{1, *read[0]}, {3, *read[2]}, {5, *read[4]}};

  const RecordChange change = MergeEntries(book.files, book.index, group, merged);

  EXPECT_EQ(book.dir.Read("info.dat"), RecordBytes(merged) + RecordBytes(records[1]) + RecordBytes(records[3]));
  EXPECT_EQ(book.dir.Read("info.bak"), book.bytes);
  EXPECT_EQ(book.Labels(), (std::vector<std::string>{"Lind, Mo", "Berg, Al", "Ek, Bo"}));
  // The change for the undo history: the three records as the file held them, the one made.
  EXPECT_EQ(change.kind, ChangeKind::Merge);
  EXPECT_EQ(change.label, "Lind, Mo");
  EXPECT_EQ(change.before, (RecordTexts{{1, EncodeRecord(records[0])}, {3, EncodeRecord(records[2])},
                                        {5, EncodeRecord(records[4])}}));
  EXPECT_EQ(change.after, (RecordTexts{{1, EncodeRecord(merged)}}));
  EXPECT_EQ(change.countBefore, 5u);
  EXPECT_EQ(change.countAfter, 3u);
  EXPECT_TRUE(change.undoable);
  // The index is the one the file now gives.
  ContactIndex loaded;
  LoadIndex(book.files, loaded);
  EXPECT_EQ(loaded.LabelCount(), 3u);
  EXPECT_EQ(loaded.table().Label(1), "Lind, Mo");
  // Undone, the file is as it was.
  UndoHistory history;
  history.Push(change);
  history.Undo(book.files, book.index);
  EXPECT_EQ(book.dir.Read("info.dat"), book.bytes);
}

TEST(MergeEntries, RefusedWhenTheFileChangedUnderIt) {
  Book book({Person("Lind", "Mo"), Person("lind", "mo")});
  const auto read = ReadAllRecords(book.files, book.index);
  const std::string changed = book.bytes + RecordBytes(Person("Ek", "Bo"));
  book.dir.Write("info.dat", changed);  // another program's change
  EXPECT_THROW(MergeEntries(book.files, book.index, {{1, *read[0]}, {2, *read[1]}}, *read[0]), IndexMismatch);
  EXPECT_EQ(book.dir.Read("info.dat"), changed);
  EXPECT_EQ(book.dir.Entries(), (std::vector<std::string>{"info.dat"}));
  EXPECT_EQ(book.index.LabelCount(), 2u);
  EXPECT_THROW(ReadAllRecords(book.files, book.index), IndexMismatch);
}

}  // namespace
}  // namespace tolvane
