// Undo and redo of each kind of change, checked against info.dat's and info.bak's bytes, and
// the undo refused where another window changed the records it would take back.

#include <gtest/gtest.h>

#include <functional>

#include "entries/entry_operations.h"
#include "entries/undo_history.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::MakeRecord;
using testing::RecordBytes;

// The first record's marker line carries bytes after its kind digit, which a rewrite keeps;
// the last one's notes are empty.
const Record kMaren = MakeRecord(RecordKind::Person, {"Lindqvist", "Maren", "", "", "", "1981-04-02"},
                                 "Met at the ferry\r\nCall after 6");
const Record kAcme = testing::AcmeCompany();
const Record kTides = MakeRecord(RecordKind::Site, {"Tide tables", "https://tides.example.org/"});
const std::string kMarenBytes = "!\xFF" "1 kept\r\n" + RecordBytes(kMaren).substr(5);
const std::string kStart = kMarenBytes + RecordBytes(kAcme) + RecordBytes(kTides);

// What one window holds: its files, its index and its history.
struct Window {
  explicit Window(std::string dir) : dir(std::move(dir)), files(this->dir) { LoadIndex(files, index); }
  std::string dir;
  ContactFiles files;
  ContactIndex index;
  UndoHistory history;

  // The index must be what a fresh load of the file gives, label for label.
  void ExpectIndexOfFile() {
    ContactFiles again(dir);
    ContactIndex fresh;
    LoadIndex(again, fresh);
    ASSERT_EQ(index.LabelCount(), fresh.LabelCount());
    for (std::size_t k = 1; k <= fresh.LabelCount(); ++k)
      EXPECT_EQ(index.table().Label(k), fresh.table().Label(k)) << "record " << k;
    for (std::size_t pos = 0; pos < fresh.list().Count(); ++pos)
      EXPECT_EQ(index.list().Text(pos), fresh.list().Text(pos));
  }
};

Record Renamed(Record r, std::string name) {
  r.fields[0] = std::move(name);
  return r;
}

// A record's text as RecordTexts holds it: its bytes without the last line end.
std::string TextOf(const std::string& bytes) { return bytes.substr(0, bytes.size() - 2); }

// A merge of records 1 and 3 into record 1, as a caller of ApplyChange describes it.
RecordChange MergeOfFirstAndLast() {
  return {ChangeKind::Merge, "Lindqvist, Maren",
          {{1, TextOf(kMarenBytes)}, {3, TextOf(RecordBytes(kTides))}},
          {{1, TextOf("!\xFF" "1 kept\r\n" + RecordBytes(Renamed(kMaren, "Lindqvist-Berg")).substr(5))}},
          3, 2};
}

struct Case {
  const char* name;
  std::function<RecordChange(Window&)> change;
  std::string after;  // info.dat after the change
  std::string label;  // what the change names
};

const Case kCases[] = {
    {"AddAtTheEnd",
     [](Window& w) { return AddEntry(w.files, w.index, testing::ManualsSite()); },
     kStart + RecordBytes(testing::ManualsSite()), "Manuals"},
    {"DeleteFirst", [](Window& w) { return DeleteEntry(w.files, w.index, 1); },
     RecordBytes(kAcme) + RecordBytes(kTides), "Lindqvist, Maren"},
    {"DeleteMiddle", [](Window& w) { return DeleteEntry(w.files, w.index, 2); },
     kMarenBytes + RecordBytes(kTides), "Acme"},
    {"DeleteLast", [](Window& w) { return DeleteEntry(w.files, w.index, 3); },
     kMarenBytes + RecordBytes(kAcme), "Tide tables"},
    {"EditKeepsMarkerLine",
     [](Window& w) { return EditEntry(w.files, w.index, 1, Renamed(kMaren, "Okafor")); },
     "!\xFF" "1 kept\r\n" + RecordBytes(Renamed(kMaren, "Okafor")).substr(5) + RecordBytes(kAcme) +
         RecordBytes(kTides),
     "Okafor, Maren"},
    {"EditLast",
     [](Window& w) { return EditEntry(w.files, w.index, 3, Renamed(kTides, "Rail times")); },
     kMarenBytes + RecordBytes(kAcme) + RecordBytes(Renamed(kTides, "Rail times")), "Rail times"},
    {"MergeTakesTwoPutsOne",
     [](Window& w) {
       const RecordChange merge = MergeOfFirstAndLast();
       ApplyChange(w.files, w.index, merge);
       return merge;
     },
     "!\xFF" "1 kept\r\n" + RecordBytes(Renamed(kMaren, "Lindqvist-Berg")).substr(5) +
         RecordBytes(kAcme),
     "Lindqvist, Maren"},
};

class UndoEachChange : public ::testing::TestWithParam<Case> {};

TEST_P(UndoEachChange, UndoGivesTheBytesBackAndRedoTheChange) {
  const Case& c = GetParam();
  testing::TempDir dir;
  dir.Write("info.dat", kStart);
  Window w(dir.path());
  RecordChange change = c.change(w);
  EXPECT_EQ(change.label, c.label);
  ASSERT_EQ(dir.Read("info.dat"), c.after);
  w.history.Push(std::move(change));
  ASSERT_NE(w.history.NextUndo(), nullptr);
  EXPECT_EQ(w.history.NextRedo(), nullptr);

  w.history.Undo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), kStart);
  EXPECT_EQ(dir.Read("info.bak"), c.after);  // an undo keeps the file before it too
  w.ExpectIndexOfFile();
  EXPECT_EQ(w.history.NextUndo(), nullptr);
  ASSERT_NE(w.history.NextRedo(), nullptr);
  EXPECT_EQ(w.history.NextRedo()->label, c.label);

  w.history.Redo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), c.after);
  EXPECT_EQ(dir.Read("info.bak"), kStart);
  w.ExpectIndexOfFile();
  EXPECT_EQ(w.history.NextRedo(), nullptr);

  w.history.Undo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), kStart);
  w.ExpectIndexOfFile();
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndoEachChange, ::testing::ValuesIn(kCases), testing::ByName());

TEST(UndoHistory, UndoesInTurnFromTheLastChange) {
  testing::TempDir dir;
  dir.Write("info.dat", kStart);
  Window w(dir.path());
  w.history.Push(DeleteEntry(w.files, w.index, 2));
  const std::string afterDelete = dir.Read("info.dat");
  w.history.Push(EditEntry(w.files, w.index, 2, Renamed(kTides, "Recipes")));
  w.history.Push(AddEntry(w.files, w.index, kAcme));
  w.history.Undo(w.files, w.index);
  w.history.Undo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), afterDelete);
  w.history.Undo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), kStart);
  w.ExpectIndexOfFile();
  // A new change ends what could be redone.
  w.history.Push(DeleteEntry(w.files, w.index, 3));
  EXPECT_EQ(w.history.NextRedo(), nullptr);
  EXPECT_EQ(w.history.NextUndo()->kind, ChangeKind::Delete);
}

// A record too large to keep whole leaves its Delete without an undo, and ends the history,
// whose places it moved; the next change starts a new one.
TEST(UndoHistory, ADeleteOfARecordTooLargeToKeepEndsTheHistory) {
  testing::TempDir dir;
  const Record huge = MakeRecord(RecordKind::Site, {"Pasted"}, std::string(kLargestTaken, 'p'));
  dir.Write("info.dat", kStart + RecordBytes(huge));
  Window w(dir.path());
  w.history.Push(DeleteEntry(w.files, w.index, 2));
  ASSERT_NE(w.history.NextUndo(), nullptr);
  RecordChange deleted = DeleteEntry(w.files, w.index, 3);
  EXPECT_FALSE(deleted.undoable);
  EXPECT_TRUE(deleted.before.empty());
  w.history.Push(std::move(deleted));
  EXPECT_EQ(w.history.NextUndo(), nullptr);
  EXPECT_EQ(dir.Read("info.dat"), kMarenBytes + RecordBytes(kTides));
  w.history.Push(DeleteEntry(w.files, w.index, 1));
  w.history.Undo(w.files, w.index);
  EXPECT_EQ(dir.Read("info.dat"), kMarenBytes + RecordBytes(kTides));
}

// Another window's change to the records an undo would take back, or to the file's count,
// refuses the undo with nothing written and the history as it was.
struct Refusal {
  const char* name;
  std::function<RecordChange(Window&)> mine;
  std::function<void(Window&)> theirs;
};

const Refusal kRefusals[] = {
    {"TheirEditOfMyEdit",
     [](Window& w) { return EditEntry(w.files, w.index, 2, Renamed(kAcme, "Acme Tools")); },
     [](Window& o) { EditEntry(o.files, o.index, 2, Renamed(kAcme, "Acme Works")); }},
    {"TheirDeleteOfMyAdd", [](Window& w) { return AddEntry(w.files, w.index, kTides); },
     [](Window& o) { DeleteEntry(o.files, o.index, 4); }},
    {"TheirAddAfterMyDelete", [](Window& w) { return DeleteEntry(w.files, w.index, 1); },
     [](Window& o) { AddEntry(o.files, o.index, kAcme); }},
    {"TheirDeleteBeforeMyEdit",
     [](Window& w) { return EditEntry(w.files, w.index, 3, Renamed(kTides, "Rail times")); },
     [](Window& o) { DeleteEntry(o.files, o.index, 1); }},
};

class UndoRefusedAfterOtherWindow : public ::testing::TestWithParam<Refusal> {};

TEST_P(UndoRefusedAfterOtherWindow, NothingWrittenHistoryKept) {
  testing::TempDir dir;
  dir.Write("info.dat", kStart);
  Window mine(dir.path());
  mine.history.Push(GetParam().mine(mine));
  Window other(dir.path());
  GetParam().theirs(other);
  const std::string dat = dir.Read("info.dat"), bak = dir.Read("info.bak");
  const RecordChange* before = mine.history.NextUndo();
  EXPECT_THROW(mine.history.Undo(mine.files, mine.index), UndoRefused);
  EXPECT_EQ(dir.Read("info.dat"), dat);
  EXPECT_EQ(dir.Read("info.bak"), bak);
  EXPECT_EQ(mine.history.NextUndo(), before);
  EXPECT_EQ(mine.history.NextRedo(), nullptr);
  mine.ExpectIndexOfFile();  // read again: the window shows the other's change
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoRefusedAfterOtherWindow, ::testing::ValuesIn(kRefusals),
                         testing::ByName());

// A change of another record leaves this window's undo to be made.
TEST(UndoHistory, OtherRecordsChangedElsewhereDoNotStopAnUndo) {
  testing::TempDir dir;
  dir.Write("info.dat", kStart);
  Window mine(dir.path());
  mine.history.Push(EditEntry(mine.files, mine.index, 1, Renamed(kMaren, "Okafor")));
  Window other(dir.path());
  EditEntry(other.files, other.index, 3, Renamed(kTides, "Rail times"));
  mine.history.Undo(mine.files, mine.index);
  EXPECT_EQ(dir.Read("info.dat"),
            kMarenBytes + RecordBytes(kAcme) + RecordBytes(Renamed(kTides, "Rail times")));
  mine.ExpectIndexOfFile();
}

}  // namespace
}  // namespace tolvane
