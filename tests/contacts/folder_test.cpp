// The folder shared by several windows and programs: one writer at a time through the lock, a
// file changed by another program noticed before anything is written, hostile files that are
// never waited on nor written through, temporary files of killed runs removed, and lines of
// any length copied in bounded pieces.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/folder_lock.h"
#include "contacts/index_mismatch.h"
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
using namespace std::chrono_literals;

const std::string kSmith = RecordBytes(SmithPerson()), kAcme = RecordBytes(AcmeCompany()),
                  kManuals = RecordBytes(ManualsSite());
const std::string kThree = kSmith + kAcme + kManuals;
const Record kAtlas{RecordKind::Site, {"Atlas", "maps/index"}, "new"};

// One window on the folder: its files and its index, loaded.
struct Window {
  explicit Window(const TempDir& dir) : files(dir.path()) {
    files.lockWait = 200ms;
    LoadIndex(files, index);
  }
  ContactFiles files;
  ContactIndex index;
};

std::string UserTextOf(const std::function<void()>& work) {
  try {
    work();
    return "done";
  } catch (const FileError& e) {
    return e.UserText();
  } catch (const FolderBusy&) {
    return "busy";
  } catch (const IndexMismatch&) {
    return "changed";
  }
}

// ---------------------------------------------------------------------------------------------
// Only plain files: a FIFO, a socket or a device in the place of info.dat is refused at once.

struct Hostile {
  const char* name;
  void (*make)(const std::string& path);
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);  // the socket file stays
}

const Hostile kHostile[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"Socket", MakeSocket},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"LinkToDevNull", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
};

class HostileContactFile : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileContactFile, StartUpAndEveryCommandRefuseItWithoutWaiting) {
  TempDir dir;
  dir.Write("info.bak", kThree);
  GetParam().make(dir / "info.dat");
  ContactFiles files(dir.path());
  ContactIndex index;
  EXPECT_EQ(UserTextOf([&] { LoadIndex(files, index); }), "File access denied.");
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_EQ(UserTextOf([&] { AddEntry(files, index, kAtlas); }), "File access denied.");

  // Commands of a window that loaded the file before it was replaced.
  TempDir other;
  other.Write("info.dat", kThree);
  other.Write("info.bak", kThree);
  Window w(other);
  fs::remove(other / "info.dat");
  GetParam().make(other / "info.dat");
  for (const auto& command : std::vector<std::function<void()>>{
           [&] { DeleteEntry(w.files, w.index, 1); },
           [&] { EditEntry(w.files, w.index, 2, AcmeCompany()); },
           [&] { LockAndFetchRecord(w.files, w.index, 3); }}) {
    EXPECT_EQ(UserTextOf(command), "changed");  // then the window loads again:
    EXPECT_EQ(UserTextOf([&] { LoadIndex(w.files, w.index); }), "File access denied.");
  }
  EXPECT_EQ(other.Read("info.bak"), kThree);
  EXPECT_TRUE(TempFilesUnder(other.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(, HostileContactFile, ::testing::ValuesIn(kHostile), ByName());

TEST(HostileFolder, LockFileThatIsALinkStopsWritersButNotTheLoad) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  dir.Write("elsewhere", "x");
  fs::create_symlink("elsewhere", dir / "info.lck");
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  EXPECT_EQ(index.LabelCount(), 3u);
  EXPECT_NE(UserTextOf([&] { AddEntry(files, index, kAtlas); }), "done");
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_EQ(dir.Read("elsewhere"), "x");
}

TEST(HostileFolder, OnlyTemporaryFilesOfOurOwnPatternAreRemovedAtStartUp) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  const std::vector<std::string> ours = {"info.dat.tmp-0123456789abcdef",
                                         "info.bak.tmp-fedcba9876543210",
                                         "info.dat.undo.tmp-00112233445566ff",
                                         "info.syn.tmp-0123456789abcdef"};
  for (const std::string& name : ours) dir.Write(name, "left by a killed run");
  const std::vector<std::string> others = {"info.dat.tmp", "info.dat.tmp-0123",
                                           "info.dat.tmp-0123456789ABCDEF", "notes.tmp-0123456789abcdef",
                                           "info.dat.tmp-aaaaaaaaaaaaaaaa-x"};
  for (const std::string& name : others) dir.Write(name, "someone else's");
  fs::create_directory(dir / "info.dat.tmp-1111111111111111");
  dir.Write("target", "kept");
  fs::create_symlink("target", dir / "info.bak.tmp-2222222222222222");
  Window w(dir);
  for (const std::string& name : ours) EXPECT_FALSE(dir.Exists(name)) << name;
  for (const std::string& name : others) EXPECT_EQ(dir.Read(name), "someone else's") << name;
  EXPECT_TRUE(fs::is_directory(dir / "info.dat.tmp-1111111111111111"));
  EXPECT_TRUE(fs::is_symlink(dir / "info.bak.tmp-2222222222222222"));
  EXPECT_EQ(dir.Read("target"), "kept");
}

TEST(HostileFolder, TemporaryFilesOfAWriterThatHoldsTheLockStay) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  dir.Write("info.dat.tmp-0123456789abcdef", "being written");
  FolderLock writer;
  ASSERT_EQ(writer.Acquire(dir / "info.lck", LockKind::Exclusive, 0ms), 0);
  ContactFiles files(dir.path());
  files.lockWait = 100ms;
  ContactIndex index;
  EXPECT_EQ(UserTextOf([&] { LoadIndex(files, index); }), "busy");
  EXPECT_EQ(dir.Read("info.dat.tmp-0123456789abcdef"), "being written");
}

// ---------------------------------------------------------------------------------------------
// One writer at a time.

TEST(FolderLock, AWriterWaitsForTheHolderThenGivesUpChangingNothing) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window w(dir);
  FolderLock other;
  ASSERT_EQ(other.Acquire(dir / "info.lck", LockKind::Exclusive, 0ms), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(UserTextOf([&] { AddEntry(w.files, w.index, kAtlas); }), "busy");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);  // it waited first
  EXPECT_EQ(UserTextOf([&] { DeleteEntry(w.files, w.index, 1); }), "busy");
  EXPECT_EQ(UserTextOf([&] { LockAndFetchRecord(w.files, w.index, 1); }), "busy");
  EXPECT_EQ(dir.Read("info.dat"), kThree);
  EXPECT_FALSE(dir.Exists("info.bak"));
  EXPECT_EQ(w.index.LabelCount(), 3u);

  // Once the holder lets go within the wait, the command goes on.
  w.files.lockWait = 5s;
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    other.Release();
  });
  EXPECT_EQ(UserTextOf([&] { AddEntry(w.files, w.index, kAtlas); }), "done");
  release.join();
  EXPECT_EQ(dir.Read("info.dat"), kThree + RecordBytes(kAtlas));
}

TEST(FolderLock, ReadersShareTheLockAndKeepWritersOut) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window w(dir);
  FolderLock reader;
  ASSERT_EQ(reader.Acquire(dir / "info.lck", LockKind::Shared, 0ms), 0);
  EXPECT_EQ(UserTextOf([&] { LockAndFetchRecord(w.files, w.index, 2); }), "done");
  EXPECT_EQ(UserTextOf([&] { Window again(dir); }), "busy");  // the load puts back notes first
  EXPECT_EQ(UserTextOf([&] { EditEntry(w.files, w.index, 2, AcmeCompany()); }), "busy");
  reader.Release();
  EXPECT_EQ(UserTextOf([&] { EditEntry(w.files, w.index, 2, AcmeCompany()); }), "done");
}

TEST(FolderLock, EveryCommandLetsGoOfTheLock) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window w(dir);
  FolderLock probe;
  auto free = [&] {
    const bool taken = probe.Acquire(dir / "info.lck", LockKind::Exclusive, 0ms) == 0;
    probe.Release();
    return taken;
  };
  EXPECT_TRUE(free());
  AddEntry(w.files, w.index, kAtlas);
  EXPECT_TRUE(free());
  LockAndFetchRecord(w.files, w.index, 4);
  EXPECT_TRUE(free());
  EditEntry(w.files, w.index, 4, kAtlas);
  EXPECT_TRUE(free());
  DeleteEntry(w.files, w.index, 4);
  EXPECT_TRUE(free());
  EXPECT_EQ(UserTextOf([&] { DeleteEntry(w.files, w.index, 9); }), "changed");  // no record 9
  EXPECT_TRUE(free());
  EXPECT_EQ(dir.Read("info.dat"), kThree);
}

// ---------------------------------------------------------------------------------------------
// Another window's change is noticed before anything is written.

TEST(ChangedFile, AnAddAfterAnotherWindowsDeleteKeepsBoth) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window a(dir), b(dir);
  DeleteEntry(b.files, b.index, 1);
  AddEntry(a.files, a.index, kAtlas);
  EXPECT_EQ(dir.Read("info.dat"), kAcme + kManuals + RecordBytes(kAtlas));
  const std::vector<Notice> told = a.files.TakeNotices();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind, Notice::Kind::Reloaded);
  // Window a's list mirrors the file: its next Delete removes what it names.
  EXPECT_EQ(a.index.LabelCount(), 3u);
  EXPECT_EQ(a.index.table().Label(3), "Atlas");
  DeleteEntry(a.files, a.index, 3);
  EXPECT_EQ(dir.Read("info.dat"), kAcme + kManuals);
}

TEST(ChangedFile, AnEditStoredByAnotherWindowIsNotOverwritten) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window a(dir), b(dir);
  std::optional<Record> mine = LockAndFetchRecord(a.files, a.index, 2);  // a's dialog opens
  ASSERT_TRUE(mine);
  Record theirs = AcmeCompany();
  theirs.fields[1] = "3 Their Road";
  EditEntry(b.files, b.index, 2, theirs);  // b stores first
  mine->fields[1] = "4 My Road";
  EXPECT_EQ(UserTextOf([&] { EditEntry(a.files, a.index, 2, *mine); }), "changed");
  EXPECT_EQ(dir.Read("info.dat"), kSmith + RecordBytes(theirs) + kManuals);
}

TEST(ChangedFile, AChangeInPlaceOfTheSameLengthIsNoticed) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window a(dir);
  std::this_thread::sleep_for(20ms);  // past the file system clock's tick
  std::string changed = kThree;
  changed.replace(changed.find("Acme"), 4, "Acne");
  std::fstream(dir / "info.dat", std::ios::in | std::ios::out | std::ios::binary) << changed;
  EXPECT_EQ(UserTextOf([&] { DeleteEntry(a.files, a.index, 3); }), "changed");
  EXPECT_EQ(dir.Read("info.dat"), changed);
}

TEST(ChangedFile, OwnChangesAreNotTakenForAnotherProgramsChanges) {
  TempDir dir;
  dir.Write("info.dat", kThree);
  Window a(dir);
  for (int i = 0; i < 5; ++i) {
    AddEntry(a.files, a.index, kAtlas);
    EditEntry(a.files, a.index, 4, kAtlas);
    DeleteEntry(a.files, a.index, 1);
    LockAndFetchRecord(a.files, a.index, 1);
  }
  EXPECT_TRUE(a.files.TakeNotices().empty());
  EXPECT_EQ(a.index.LabelCount(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Lines far longer than the read buffer are copied whole, in pieces; a label keeps the first
// 4096 bytes of each of its lines.

TEST(LongLines, RewritesCopyThemWholeAndLabelsKeepTheirStart) {
  const std::string longName(3 << 20, 'n'), longNotes(5 << 20, 'w');
  const Record big{RecordKind::Company, {longName, "road"}, longNotes + "\r\n" + longNotes};
  Record company = big;
  company.fields.resize(12);
  std::string marker = "!\xFF" "3" + std::string(1 << 20, 'm') + "\r\n";  // a long marker line
  const std::string odd = marker + "Odd\r\nodd/index\r\n\r\n";
  TempDir dir;
  dir.Write("info.dat", kSmith + RecordBytes(company) + odd + kManuals);
  Window w(dir);
  ASSERT_EQ(w.index.LabelCount(), 4u);
  EXPECT_EQ(w.index.table().Label(2), longName.substr(0, kLabelPartLimit));
  EXPECT_EQ(MakeLabel(company), longName.substr(0, kLabelPartLimit));
  DeleteEntry(w.files, w.index, 1);
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(company) + odd + kManuals);
  Record site = ManualsSite();
  site.notes = "edited";
  EditEntry(w.files, w.index, 3, site);
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(company) + odd + RecordBytes(site));
  const std::optional<Record> fetched = LockAndFetchRecord(w.files, w.index, 1);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->fields[0], longName);
  EXPECT_EQ(fetched->notes, company.notes);
  DeleteEntry(w.files, w.index, 1);
  EXPECT_EQ(dir.Read("info.dat"), odd + RecordBytes(site));
  EXPECT_EQ(dir.Read("info.bak"), RecordBytes(company) + odd + RecordBytes(site));
}

}  // namespace
}  // namespace tolvane
