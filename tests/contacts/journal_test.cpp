// The note an Add leaves beside info.dat while it appends, and what the next start does with
// it: a note is applied only when its writer is gone and it fits the file as it is now;
// any other note is set aside as info.dat.undo.stale, the file is left byte for byte as it
// was, and the load goes on.
//
// An Add is "killed" in this process by a file system that writes part of the new bytes and
// then throws, so that nothing of the engine's own undoing runs, as after a SIGKILL. Crafted
// notes are built here from the note's format alone.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "contacts/append_journal.h"
#include "contacts/file_error.h"
#include "contacts/hash.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "entries/entry_operations.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;
namespace fs = std::filesystem;

struct Killed {};

// Writes the first `keep` bytes of the first write to info.dat, then ends the command as a kill
// would end the process: from then on every call fails, so nothing of the engine's own undoing
// reaches the disk.
class DiesMidAppend final : public ForwardingFileSystem {
 public:
  explicit DiesMidAppend(std::size_t keep) : keep_(keep) {}
  int Open(const std::string& path, int flags, unsigned mode) override {
    if (dead_) return -EIO;
    const int fd = ForwardingFileSystem::Open(path, flags, mode);
    if (fd >= 0 && path.ends_with("/info.dat")) data_.insert(fd);
    return fd;
  }
  long Write(int fd, const void* buf, std::size_t n) override {
    if (dead_) return -EIO;
    if (!data_.count(fd)) return ForwardingFileSystem::Write(fd, buf, n);
    if (keep_ > 0) ForwardingFileSystem::Write(fd, buf, std::min(keep_, n));
    dead_ = true;
    throw Killed{};
  }
  std::int64_t Seek(int fd, std::int64_t offset, int whence) override {
    return dead_ ? -EIO : ForwardingFileSystem::Seek(fd, offset, whence);
  }
  int Truncate(int fd, std::int64_t length) override {
    return dead_ ? -EIO : ForwardingFileSystem::Truncate(fd, length);
  }
  int Unlink(const std::string& path) override {
    return dead_ ? -EIO : ForwardingFileSystem::Unlink(path);
  }
  int Close(int fd) override {
    data_.erase(fd);
    return ForwardingFileSystem::Close(fd);  // the process's end closes every file
  }

 private:
  std::size_t keep_;
  bool dead_ = false;
  std::set<int> data_;
};

// Refuses every change, as a folder on a read-only medium does.
class ReadOnlyMedium final : public ForwardingFileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) return -EROFS;
    return ForwardingFileSystem::Open(path, flags, mode);
  }
  int Rename(const std::string&, const std::string&) override { return -EROFS; }
  int Unlink(const std::string&) override { return -EROFS; }
  int Link(const std::string&, const std::string&) override { return -EROFS; }
};

const std::string kThree =
    RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());
const Record kNewSite{RecordKind::Site, {"Atlas", "maps/index"}, "a new entry"};

// An Add of kNewSite in its own window, killed after `keep` bytes of the record.
void KillAnAdd(const TempDir& dir, std::size_t keep) {
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  DiesMidAppend dying(keep);
  ScopedFileSystem scoped(&dying);
  EXPECT_THROW(AddEntry(files, index, kNewSite), Killed);
  ASSERT_TRUE(dir.Exists("info.dat.undo"));
}

// What a start in the folder finds and leaves.
struct Start {
  std::vector<Notice> notices;
  std::size_t records = 0;
};
Start StartIn(const TempDir& dir, FileSystem* fs = nullptr) {
  ContactFiles files(dir.path());
  ContactIndex index;
  {
    ScopedFileSystem scoped(fs);
    LoadIndex(files, index);
  }
  return {files.TakeNotices(), index.LabelCount()};
}

// A note in its written form: the header, the numbers, the old bytes, the first new bytes, and
// the checksum of all that.
std::string Hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}
struct NoteFields {
  std::uint64_t device = 0, inode = 0;
  long long oldSize = 0, cut = 0, newEnd = 0;
  std::uint64_t beforeSum = 0;
  std::string oldTail, head;
};
std::string NoteBytes(const NoteFields& n) {
  std::string text = "Tolvane append note 1\n" + std::to_string(n.device) + " " +
                     std::to_string(n.inode) + " " + std::to_string(n.oldSize) + " " +
                     std::to_string(n.cut) + " " + std::to_string(n.newEnd) + " " +
                     Hex(n.beforeSum) + "\n" + n.oldTail + n.head + "\n";
  return text + "sum " + Hex(Fnv1a64(text)) + "\n";
}
// A note for the file info.dat of `dir` as it is now, as an attacker who knows it would write.
NoteFields NoteFor(const TempDir& dir, long long cut) {
  struct stat st {};
  ::stat((dir / "info.dat").c_str(), &st);
  const std::string bytes = dir.Read("info.dat");
  NoteFields n;
  n.device = st.st_dev;
  n.inode = st.st_ino;
  n.cut = n.oldSize = cut;
  n.newEnd = static_cast<long long>(bytes.size()) + 1000;
  const auto from = static_cast<std::size_t>(std::max(0LL, cut - 65536));
  n.beforeSum = Fnv1a64(std::string_view(bytes).substr(from, static_cast<std::size_t>(cut) - from));
  n.head = bytes.substr(static_cast<std::size_t>(cut), 64);
  return n;
}

enum class Outcome { Applied, SetAside, Removed, Kept };
const char* NameOf(Outcome o) {
  switch (o) {
    case Outcome::Applied: return "applied";
    case Outcome::SetAside: return "set aside";
    case Outcome::Removed: return "removed";
    case Outcome::Kept: return "kept";
  }
  return "";
}

struct NoteCase {
  const char* name;
  std::string before;  // info.dat before the Add or the arrangement
  // Leaves a note and the folder as the case needs; gives what info.dat must hold after the
  // next start.
  std::function<std::string(TempDir&)> arrange;
  Outcome outcome;
  FileSystem* fs = nullptr;  // the file system the start runs on
};

ReadOnlyMedium readOnly;
FaultyFileSystem unreadableNote;

std::vector<NoteCase> NoteCases() {
  const std::string s = RecordBytes(SmithPerson()), a = RecordBytes(AcmeCompany()),
                    m = RecordBytes(ManualsSite());
  const std::string marked = kThree + "\x1A" + std::string(60, 'j');
  unreadableNote.FailOpenOf("info.dat.undo", EACCES);
  auto partial = [](std::size_t keep) {
    return [keep](TempDir& dir) {
      const std::string before = dir.Read("info.dat");
      KillAnAdd(dir, keep);
      return before;
    };
  };
  auto crafted = [](std::function<std::string(const TempDir&)> note) {
    return [note](TempDir& dir) {
      dir.Write("info.dat.undo", note(dir));
      return dir.Read("info.dat");
    };
  };
  return {
      // A hot note that fits: the Add is undone, whatever part of it reached the file.
      {"KilledBeforeItsFirstByte", kThree, partial(0), Outcome::Applied},
      {"KilledHalfWay", kThree, partial(30), Outcome::Applied},
      {"KilledAfterItsLastByte", kThree, partial(1 << 20), Outcome::Applied},
      {"KilledAfterCuttingAnEndMark", marked, partial(3), Outcome::Applied},
      {"KilledOnAnEmptyFile", "", partial(10), Outcome::Applied},
      // The file changed after the kill: the note no longer fits and is never applied.
      {"BackupCopiedOverTheFile", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 30);
         const std::string older = s + a + a + m;  // a state before a Delete
         dir.Write("info.dat", older);             // in place, as cp does: the same inode
         return older;
       },
       Outcome::SetAside},
      {"EditedByAnotherWindowAfterTheKill", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 0);
         // A program that does not know the note rewrites the file: a new file in its place.
         ContactFiles other(dir.path());
         Record acme = AcmeCompany();
         acme.fields[1] = "2 New Road";
         CopyToBackup(other, IndexCheck(3, 2, "Acme", LabelOf)).ReplaceRecord(2, acme);
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      {"SameBytesInAnotherFile", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 30);
         const std::string now = dir.Read("info.dat");
         fs::rename(dir / "info.dat", dir / "old.dat");  // so its inode is not given out again
         dir.Write("info.dat", now);
         return now;
       },
       Outcome::SetAside},
      {"FileGrewPastTheAppend", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 1 << 20);
         std::ofstream(dir / "info.dat", std::ios::binary | std::ios::app) << m;
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      {"NoteDamaged", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 30);
         std::string note = dir.Read("info.dat.undo");
         note[note.find(' ') + 1] ^= 1;  // one digit of the inode
         dir.Write("info.dat.undo", note);
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      // Notes nobody here wrote.
      {"LeftByAnOlderProgramEmptyingTheFile", kThree, crafted([](const TempDir&) { return "0 0\n"; }),
       Outcome::SetAside},
      {"LeftByAnOlderProgramPaddingTheFile", kThree,
       crafted([](const TempDir&) { return "400 400\n"; }), Outcome::SetAside},
      {"LeftByAnOlderProgramInjectingARecord", kThree,
       crafted([](const TempDir&) { return "90 50\n" + std::string("!\xFF" "3\r\nEvil\r\nx\r\n\r\n") + std::string(20, 'e'); }),
       Outcome::SetAside},
      {"CraftedToInjectARecord", kThree,
       crafted([](const TempDir& dir) {
         NoteFields n = NoteFor(dir, 50);
         n.oldTail = "!\xFF" "3\r\nEvil\r\nevil.example\r\n\r\n";  // not behind an end mark
         n.oldSize = n.cut + static_cast<long long>(n.oldTail.size());
         return NoteBytes(n);
       }),
       Outcome::SetAside},
      {"CraftedToEmptyTheFile", kThree,
       crafted([](const TempDir& dir) {
         NoteFields n = NoteFor(dir, 0);
         n.head = "!\xFF" "1\r\nSomebody else\r\n";  // not what the file holds after the cut
         return NoteBytes(n);
       }),
       Outcome::SetAside},
      {"CraftedForAnotherFile", kThree,
       crafted([](const TempDir& dir) {
         NoteFields n = NoteFor(dir, 0);
         ++n.inode;
         return NoteBytes(n);
       }),
       Outcome::SetAside},
      {"CraftedWithAWrongChecksum", kThree,
       crafted([](const TempDir& dir) {
         std::string note = NoteBytes(NoteFor(dir, 0));
         note[note.size() - 2] = note[note.size() - 2] == '0' ? '1' : '0';
         return note;
       }),
       Outcome::SetAside},
      {"SymbolicLinkToTheBackup", kThree,
       [=](TempDir& dir) {
         dir.Write("info.bak", s);
         fs::create_symlink("info.bak", dir / "info.dat.undo");
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      {"Directory", kThree,
       [=](TempDir& dir) {
         fs::create_directory(dir / "info.dat.undo");
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      {"Fifo", kThree,
       [=](TempDir& dir) {
         ::mkfifo((dir / "info.dat.undo").c_str(), 0600);
         return dir.Read("info.dat");
       },
       Outcome::SetAside},
      {"CannotBeRead", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 30);
         return dir.Read("info.dat");  // a note that cannot be read is never applied
       },
       Outcome::SetAside, &unreadableNote},
      {"EmptyBecauseItsWriterDiedFirst", kThree,
       [=](TempDir& dir) {
         dir.Write("info.dat.undo", "");
         return dir.Read("info.dat");
       },
       Outcome::Removed},
      {"OnAReadOnlyMedium", kThree,
       [=](TempDir& dir) {
         KillAnAdd(dir, 30);
         return dir.Read("info.dat");  // nothing can be written: the file is read as it is
       },
       Outcome::Kept, &readOnly},
  };
}

class Notes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(Notes, TheFileChangesOnlyWhenTheNoteFits) {
  const NoteCase& c = GetParam();
  TempDir dir;
  dir.Write("info.dat", c.before);
  const std::string expected = c.arrange(dir);
  const std::string note = dir.Exists("info.dat.undo") && fs::is_regular_file(dir / "info.dat.undo")
                               ? dir.Read("info.dat.undo")
                               : std::string();
  if (c.outcome == Outcome::Applied) {
    ASSERT_EQ(expected, c.before);
  }

  Start start;
  ASSERT_NO_THROW(start = StartIn(dir, c.fs));
  SCOPED_TRACE(std::string("the note should be ") + NameOf(c.outcome));
  EXPECT_EQ(dir.Read("info.dat"), expected);
  EXPECT_EQ(dir.Exists("info.dat.undo"), c.outcome == Outcome::Kept);
  EXPECT_EQ(dir.Exists("info.dat.undo.stale"), c.outcome == Outcome::SetAside);
  if (c.outcome == Outcome::SetAside && !note.empty()) {
    EXPECT_EQ(dir.Read("info.dat.undo.stale"), note);  // kept as it was, for a person to see
  }
  const bool told = !start.notices.empty() && start.notices[0].kind == Notice::Kind::JournalSetAside;
  EXPECT_EQ(told, c.outcome == Outcome::SetAside);
  if (c.outcome != Outcome::SetAside) {
    EXPECT_TRUE(start.notices.empty());
  }
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());

  // Told once: the next start finds nothing to say.
  if (c.outcome != Outcome::Kept) {
    const Start again = StartIn(dir);
    EXPECT_TRUE(again.notices.empty());
    EXPECT_EQ(dir.Read("info.dat"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(, Notes, ::testing::ValuesIn(NoteCases()), ByName());

// A command that writes puts back an append that a killed window left, before it writes.
TEST(NoteFoundByACommand, DeleteUndoesTheKilledAddAndThenSeesTheFileChanged) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);  // this window was open before the other one's Add was killed
  KillAnAdd(dir, 30);
  EXPECT_THROW(DeleteEntry(files, index, 1), IndexMismatch);
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  EXPECT_FALSE(dir.Exists("info.dat.undo.stale"));
  LoadIndex(files, index);
  DeleteEntry(files, index, 1);
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite()));
}

TEST(NoteFoundByACommand, AddUndoesTheKilledAddThenAddsItsOwn) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  KillAnAdd(dir, 30);
  const Record mine{RecordKind::Site, {"Mine", "mine/index"}, ""};
  AddEntry(files, index, mine);
  EXPECT_EQ(dir.Read("info.dat"), kThree + RecordBytes(mine));
  EXPECT_EQ(index.LabelCount(), 4u);
  const std::vector<Notice> notices = files.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::Reloaded);
}

// A note whose removal failed stays, and fits the file it undid: the next command puts the
// same bytes back, removes it, and only then writes, so no later change is undone by it.
class NoteCannotBeRemoved final : public ForwardingFileSystem {
 public:
  int Unlink(const std::string& path) override {
    return path.ends_with(".undo") ? -EIO : ForwardingFileSystem::Unlink(path);
  }
};

TEST(NoteFoundByACommand, ANoteLeftByAFailedRemovalNeverUndoesALaterEdit) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  {
    NoteCannotBeRemoved stuck;
    ScopedFileSystem scoped(&stuck);
    try {
      AddEntry(files, index, kNewSite);
      FAIL() << "the Add was reported done";
    } catch (const FileError& e) {
      EXPECT_EQ(e.UserText(), "I/O error 5.");
    }
  }
  EXPECT_EQ(dir.Read("info.dat"), kThree);  // the Add was undone, and said so
  ASSERT_TRUE(dir.Exists("info.dat.undo"));
  EXPECT_EQ(index.LabelCount(), 3u);

  // The next command puts the old bytes back once more and removes the note; having written
  // the file, it finds the file other than the index last saw it and changes nothing.
  Record acme = AcmeCompany();
  acme.fields[1] = "2 New Road";
  EXPECT_THROW(EditEntry(files, index, 2, acme), IndexMismatch);
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  LoadIndex(files, index);
  EditEntry(files, index, 2, acme);
  const std::string edited = RecordBytes(SmithPerson()) + RecordBytes(acme) + RecordBytes(ManualsSite());
  EXPECT_EQ(dir.Read("info.dat"), edited);
  EXPECT_EQ(StartIn(dir).records, 3u);
  EXPECT_EQ(dir.Read("info.dat"), edited);
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// A link planted as the note after the start is never written through: the Add sets it aside
// and writes its own note, new, in its place.
TEST(NoteFoundByACommand, ALinkPlantedAsTheNoteIsNeverFollowed) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  dir.Write("info.bak", "the backup");
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  fs::create_symlink("info.bak", dir / "info.dat.undo");
  AddEntry(files, index, kNewSite);
  EXPECT_EQ(dir.Read("info.bak"), "the backup");
  EXPECT_EQ(dir.Read("info.dat"), kThree + RecordBytes(kNewSite));
  EXPECT_TRUE(fs::is_symlink(dir / "info.dat.undo.stale"));
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  const std::vector<Notice> notices = files.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, Notice::Kind::JournalSetAside);
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// An import's append of many records, long enough for several blocks of the note's hashes.
std::string ManyRecords(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += RecordBytes(Record{RecordKind::Site, {"Site " + std::to_string(i), "s/" + std::to_string(i)},
                              "notes of site " + std::to_string(i)});
  return out;
}
const std::string kImported = ManyRecords(400);
// What another program appends under the lock after the kill, as the README allows.
const std::string kTheirs = RecordBytes(Record{RecordKind::Site, {"Theirs", "t/index"}, "their notes"});

// Where an append at the end of kThree reaches the next multiple of 4 KiB of the file: the
// ends of the blocks whose hashes the note holds.
std::size_t ToBlockEnd(int blocks) {
  return static_cast<std::size_t>(blocks) * 4096 - kThree.size();
}

struct ForeignCase {
  const char* name;
  std::size_t keep;   // how many of the append's bytes reach the file before the kill
  bool theirs;        // another program appends a record after the kill
  bool rolledBack;    // else the note is set aside and every byte kept
  bool olderNote = false;  // the note as the previous version wrote it
};

// A kill after `keep` bytes of kImported appended to info.dat in `dir`.
void KillAnImport(const TempDir& dir, std::size_t keep) {
  DiesMidAppend dying(keep);
  ScopedFileSystem scoped(&dying);
  JournaledAppend append;
  ASSERT_EQ(append.Open(dir / "info.dat"), 0);
  EXPECT_THROW(append.Commit(kImported), Killed);
}

// The previous version's note for an append of kImported after kThree, the file holding
// `keep` of its bytes: the first 64 new bytes and no hashes.
void LeaveOlderNote(const TempDir& dir, std::size_t keep) {
  dir.Write("info.dat", kThree + kImported.substr(0, keep));
  NoteFields n = NoteFor(dir, static_cast<long long>(kThree.size()));
  n.newEnd = n.cut + static_cast<long long>(kImported.size());
  n.head = kImported.substr(0, 64);
  dir.Write("info.dat.undo", NoteBytes(n));
}

class ForeignBytes : public ::testing::TestWithParam<ForeignCase> {};

// The note takes out only bytes it proves its own: whole blocks by their hashes, or the first
// new bytes it holds. A part of a block, or a byte past the append, may be another program's.
TEST_P(ForeignBytes, ANoteRemovesOnlyBytesItProvesItsOwn) {
  const ForeignCase& c = GetParam();
  TempDir dir;
  dir.Write("info.dat", kThree);
  if (c.olderNote) {
    LeaveOlderNote(dir, c.keep);
  } else {
    KillAnImport(dir, c.keep);
  }
  ASSERT_TRUE(dir.Exists("info.dat.undo"));
  ASSERT_EQ(dir.Read("info.dat"), kThree + kImported.substr(0, c.keep));
  if (c.theirs) std::ofstream(dir / "info.dat", std::ios::binary | std::ios::app) << kTheirs;
  const std::string left = dir.Read("info.dat");

  const Start start = StartIn(dir);
  EXPECT_EQ(dir.Read("info.dat"), c.rolledBack ? kThree : left);
  EXPECT_FALSE(dir.Exists("info.dat.undo"));
  EXPECT_EQ(dir.Exists("info.dat.undo.stale"), !c.rolledBack);
  ASSERT_EQ(start.notices.size(), c.rolledBack ? 0u : 1u);
  if (!c.rolledBack) {
    EXPECT_EQ(start.notices[0].kind, Notice::Kind::JournalSetAside);
  }
  EXPECT_TRUE(StartIn(dir).notices.empty());  // told once
}

INSTANTIATE_TEST_SUITE_P(
    , ForeignBytes,
    ::testing::Values(
        // The append's own bytes alone: rolled back wherever a kill stops a write.
        ForeignCase{"KilledBeforeItsFirstByte", 0, false, true},
        ForeignCase{"KilledWithinItsFirstBytes", 30, false, true},
        ForeignCase{"KilledAtTheFirstBlockEnd", ToBlockEnd(1), false, true},
        ForeignCase{"KilledAtTheThirdBlockEnd", ToBlockEnd(3), false, true},
        ForeignCase{"KilledAfterItsLastByte", kImported.size(), false, true},
        // Bytes that cannot be proven the append's own: a part of a block.
        ForeignCase{"KilledWithinABlock", ToBlockEnd(2) + 100, false, false},
        // Another program's record after the kill is kept, and so is all before it.
        ForeignCase{"TheirsAfterItsFirstBytes", 30, true, false},
        ForeignCase{"TheirsAfterWholeBlocks", ToBlockEnd(3), true, false},
        ForeignCase{"TheirsAfterAPartOfABlock", ToBlockEnd(2) + 100, true, false},
        ForeignCase{"TheirsAfterTheWholeAppend", kImported.size(), true, false},
        ForeignCase{"TheirsAlone", 0, true, false},
        // The previous version's note: applied only when nothing follows its first bytes.
        ForeignCase{"OlderNoteWithinItsFirstBytes", 30, false, true, true},
        ForeignCase{"OlderNoteWithTheirsAfterItsFirstBytes", 30, true, false, true},
        ForeignCase{"OlderNoteBeyondItsFirstBytes", ToBlockEnd(1), false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// An import many megabytes long has the hashes of its blocks worked out a run of them at a time
// on several cores: every whole block, those of the last run too, proves its bytes the append's
// own, and a part of one proves nothing.
TEST(ANoteOfManyMegabytes, ProvesEveryWholeBlockAndNoPartOfOne) {
  const std::string imported = ManyRecords(200000);
  ASSERT_GT(imported.size(), std::size_t{8} << 20);  // past two runs of 4 MiB
  const std::size_t lastWholeBlock = (kThree.size() + imported.size()) / 4096;
  struct Kill {
    std::size_t keep;
    bool rolledBack;
  };
  for (const Kill kill : {Kill{ToBlockEnd(1500), true}, Kill{ToBlockEnd(static_cast<int>(lastWholeBlock)), true},
                          Kill{imported.size(), true}, Kill{ToBlockEnd(2100) + 100, false}}) {
    SCOPED_TRACE(kill.keep);
    TempDir dir;
    dir.Write("info.dat", kThree);
    {
      DiesMidAppend dying(kill.keep);
      ScopedFileSystem scoped(&dying);
      JournaledAppend append;
      ASSERT_EQ(append.Open(dir / "info.dat"), 0);
      EXPECT_THROW(append.Commit(imported), Killed);
    }
    ASSERT_EQ(dir.Read("info.dat").size(), kThree.size() + kill.keep);
    StartIn(dir);
    const std::string after = dir.Read("info.dat");
    EXPECT_TRUE(after == (kill.rolledBack ? kThree : kThree + imported.substr(0, kill.keep)))
        << "info.dat holds " << after.size() << " bytes";
  }
}

}  // namespace
}  // namespace tolvane
