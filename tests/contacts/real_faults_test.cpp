// Real faults, with the operating system's own file system in place and no call made to fail
// on purpose: the contact file turned into a directory or a symbolic link to a device after
// the start-up load, its link target removed, another program saving over it, a backup that
// is a directory or a link to a device, and read-only files and folders.
//
// The commands run as the desktop program runs them: LoadIndex first, then Add, Delete or
// Edit on the record of the index. The permission cases run in a child process as the
// unprivileged user 65534, since root writes anything whatever its permission bits say; the
// folder is handed to that user first. The cases with a link to a device of /dev run as that
// user too, and as root the backup links to a copy of /dev/null made in the test's folder, so
// that a fault can never replace a device of the machine.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::RecordBytes;
using testing::TempDir;
using Names = std::vector<std::string>;

constexpr uid_t kNobody = 65534;
const std::string kOldBackup = testing::Lines({"the backup of an earlier command"});

std::string ThreeRecords() {
  return RecordBytes(testing::SmithPerson()) + RecordBytes(testing::AcmeCompany()) +
         RecordBytes(testing::ManualsSite());
}
const Record kAdded =
    testing::MakeRecord(RecordKind::Site, {"Tide tables", "https://tides.example.org/"});

// What a command came to: "done", the text of its file error, or "IndexMismatch".
template <typename Work>
std::string Outcome(Work work) {
  try {
    work();
    return "done";
  } catch (const FileError& e) {
    return e.UserText();
  } catch (const IndexMismatch&) {
    return "IndexMismatch";
  } catch (const std::exception& e) {
    return std::string("unexpected: ") + e.what();
  }
}

enum class Command { Add, Delete, Edit };
const char* NameOf(Command c) {
  return c == Command::Add ? "Add" : c == Command::Delete ? "Delete" : "Edit";
}
void PrintTo(Command c, std::ostream* os) { *os << NameOf(c); }

// Runs the command on record 2 (Acme) as the desktop program does, updating the index only
// after the file work has succeeded.
std::string RunCommand(Command c, ContactFiles& files, ContactIndex& index) {
  const std::size_t k = 2;
  return Outcome([&] {
    switch (c) {
      case Command::Add:
        AppendRecord(files, kAdded);
        index.Added(MakeLabel(kAdded));
        break;
      case Command::Delete:
        CopyToBackup(files, index.CheckFor(k)).DeleteRecord(k);
        index.Deleted(k);
        break;
      case Command::Edit: {
        std::optional<Record> record = FetchRecord(files, index, k);
        if (!record) throw std::runtime_error("record 2 has no known kind");
        record->fields[1] = "2 New Road";
        CopyToBackup(files, index.CheckFor(k)).ReplaceRecord(k, *record);
        index.Edited(k, MakeLabel(*record));
        break;
      }
    }
  });
}

// The file after a successful command on ThreeRecords().
std::string ThreeRecordsAfter(Command c) {
  Record acme = testing::AcmeCompany();
  acme.fields[1] = "2 New Road";
  const std::string s = RecordBytes(testing::SmithPerson()),
                    m = RecordBytes(testing::ManualsSite());
  switch (c) {
    case Command::Add: return ThreeRecords() + RecordBytes(kAdded);
    case Command::Delete: return s + m;
    case Command::Edit: return s + RecordBytes(acme) + m;
  }
  return {};
}

// Runs `work` in a child process, as user and group 65534 when this process is root, and
// gives the text it returned. The child reports through a pipe; nothing it does reaches
// this process but that text.
template <typename Work>
std::string AsUnprivileged(Work work) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string said;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0)) {
      said = "could not become user 65534";
    } else if (::geteuid() == 0) {
      said = "still root";
    } else {
      try {
        said = work();
      } catch (...) {
        said = "the child failed";
      }
    }
    for (std::size_t sent = 0; sent < said.size();) {
      const ssize_t n = ::write(fds[1], said.data() + sent, said.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    said += " (the child did not end normally)";
  return said;
}

// Gives the folder and everything in it to user 65534 (when this process may), then sets
// the folder's permission bits.
void HandOver(const TempDir& dir, unsigned dirMode) {
  if (::geteuid() == 0) {
    EXPECT_EQ(::lchown(dir.path().c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
  }
  fs::permissions(dir.path(), fs::perms(dirMode));
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// ---------------------------------------------------------------------------------------------
// The contact file is replaced, after the start-up load, by something that is not a contact
// file. Each command then reports it, and nothing of the folder changes.

struct Replacement {
  const char* name;
  void (*replace)(const TempDir& dir);
  const char* add;      // what Add reports
  const char* rewrite;  // what Delete and Edit report
};

void PrintTo(const Replacement& r, std::ostream* os) { *os << r.name; }

const Replacement kReplacements[] = {
    {"EmptyDirectory",
     [](const TempDir& dir) {
       fs::remove(dir / "info.dat");
       fs::create_directory(dir / "info.dat");
     },
     "I/O error 21.", "I/O error 21."},
    {"LinkWhoseTargetIsGone",  // the drive that held the real file is gone
     [](const TempDir& dir) { fs::remove(dir / "data/real.dat"); }, "File not found.",
     "File not found."},
    {"LinkToDevFull",  // a device is neither read nor written
     [](const TempDir& dir) {
       fs::create_symlink("/dev/full", dir / "link");
       fs::rename(dir / "link", dir / "info.dat");
     },
     "File access denied.", "File access denied."},
};

class RealFaultReplaced : public ::testing::TestWithParam<std::tuple<Replacement, Command>> {};

TEST_P(RealFaultReplaced, CommandReportsItAndChangesNothing) {
  const auto& [replacement, command] = GetParam();
  TempDir dir;
  fs::create_directory(dir / "data");
  dir.Write("data/real.dat", ThreeRecords());
  fs::create_symlink("data/real.dat", dir / "info.dat");
  dir.Write("info.bak", kOldBackup);
  HandOver(dir, 0755);
  const std::string said = AsUnprivileged([&, &replacement = replacement, &command = command] {
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index);
    replacement.replace(dir);
    const std::string outcome = RunCommand(command, files, index);
    return outcome + (index.LabelCount() == 3 ? "" : "; the index changed");
  });
  EXPECT_EQ(said, command == Command::Add ? replacement.add : replacement.rewrite);

  const Names entries = dir.Entries();
  EXPECT_EQ(entries, (Names{"data", "info.bak", "info.dat"}));
  EXPECT_EQ(dir.Read("info.bak"), kOldBackup);
  EXPECT_TRUE(testing::TempFilesUnder(dir.path()).empty());
  if (fs::is_symlink(dir / "info.dat")) {
    const std::string target = fs::read_symlink(dir / "info.dat");
    if (target == "data/real.dat") {
      EXPECT_TRUE(fs::is_empty(dir / "data"));  // the gone target was not made again
    } else {
      EXPECT_EQ(target, "/dev/full");
    }
  } else {
    EXPECT_TRUE(fs::is_directory(dir / "info.dat"));
    EXPECT_TRUE(fs::is_empty(dir / "info.dat"));
  }
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(AfterLoad, RealFaultReplaced,
                         ::testing::Combine(::testing::ValuesIn(kReplacements),
                                            ::testing::Values(Command::Add, Command::Delete,
                                                              Command::Edit)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  NameOf(std::get<1>(info.param));
                         });

// A folder whose contact file was loaded, then saved over by another program with its own
// version (written beside it and renamed over it) that lacks Smith.
struct SavedOver {
  SavedOver() : files(dir.path()) {
    dir.Write("info.dat", ThreeRecords());
    dir.Write("info.bak", kOldBackup);
    LoadIndex(files, index);
    dir.Write("theirs.new", theirs);
    fs::rename(dir / "theirs.new", dir / "info.dat");
  }
  const std::string theirs =
      RecordBytes(testing::AcmeCompany()) + RecordBytes(testing::ManualsSite());
  TempDir dir;
  ContactFiles files;
  ContactIndex index;
};

// Delete and Edit of the index's record 2 notice and write nothing; after the reload the
// desktop program then makes, the same entry's command works on the right record.
TEST(RealFaultSavedOver, DeleteAndEditNoticeAndWorkAfterReload) {
  const Record edited = testing::MakeRecord(RecordKind::Company, {"Acme", "2 New Road"});
  for (const Command command : {Command::Delete, Command::Edit}) {
    SCOPED_TRACE(NameOf(command));
    SavedOver s;
    EXPECT_EQ(RunCommand(command, s.files, s.index), "IndexMismatch");
    EXPECT_EQ(s.dir.Read("info.dat"), s.theirs);
    EXPECT_EQ(s.dir.Read("info.bak"), kOldBackup);
    EXPECT_EQ(s.dir.Entries(), (Names{"info.bak", "info.dat"}));
    EXPECT_EQ(s.index.LabelCount(), 3u);

    LoadIndex(s.files, s.index);
    const std::size_t k =
        s.index.FindOrdinal(static_cast<int>(s.index.list().FirstWithPrefix("Acme")));
    ASSERT_EQ(k, 1u);
    EXPECT_EQ(Outcome([&] {
                tolvane::Rewrite rewrite = CopyToBackup(s.files, s.index.CheckFor(k));
                if (command == Command::Delete) {
                  rewrite.DeleteRecord(k);
                } else {
                  rewrite.ReplaceRecord(k, edited);
                }
              }),
              "done");
    EXPECT_EQ(s.dir.Read("info.dat"), (command == Command::Delete ? "" : RecordBytes(edited)) +
                                          RecordBytes(testing::ManualsSite()));
    EXPECT_EQ(s.dir.Read("info.bak"), s.theirs);
  }
}

// An Add goes to the end of the file as it is now; the index then counts one record more
// than the file holds, so the next Delete notices instead of removing the wrong contact.
TEST(RealFaultSavedOver, AddThenDeleteOfTheStaleIndexNotices) {
  SavedOver s;
  EXPECT_EQ(RunCommand(Command::Add, s.files, s.index), "done");
  EXPECT_EQ(s.dir.Read("info.dat"), s.theirs + RecordBytes(kAdded));
  EXPECT_EQ(RunCommand(Command::Delete, s.files, s.index), "IndexMismatch");
  EXPECT_EQ(s.dir.Read("info.dat"), s.theirs + RecordBytes(kAdded));
  EXPECT_EQ(s.dir.Read("info.bak"), kOldBackup);
  EXPECT_EQ(s.dir.Entries(), (Names{"info.bak", "info.dat"}));
}

// ---------------------------------------------------------------------------------------------
// The backup is not a plain file.

// A directory named info.bak: Delete and Edit rename it aside whole, with what it holds, and
// the old info.dat takes the name; Add does not use the backup and leaves it.
TEST(RealFaultBackup, DirectoryNamedInfoBakIsSetAsideWhole) {
  for (const Command command : {Command::Add, Command::Delete, Command::Edit}) {
    SCOPED_TRACE(NameOf(command));
    TempDir dir;
    dir.Write("info.dat", ThreeRecords());
    fs::create_directory(dir / "info.bak");
    dir.Write("info.bak/inside", "kept");
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index);
    EXPECT_EQ(RunCommand(command, files, index), "done");
    EXPECT_EQ(dir.Read("info.dat"), ThreeRecordsAfter(command));
    EXPECT_FALSE(files.dat.IsOpen() || files.old.IsOpen());
    if (command == Command::Add) {
      EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
      EXPECT_EQ(dir.Read("info.bak/inside"), "kept");
      continue;
    }
    const Names entries = dir.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "info.bak");
    EXPECT_TRUE(entries[1].starts_with("info.bak.aside-")) << entries[1];
    EXPECT_EQ(entries[2], "info.dat");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "info.bak")));
    EXPECT_EQ(dir.Read("info.bak"), ThreeRecords());
    EXPECT_EQ(dir.Read(entries[1] + "/inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / entries[1]), fs::directory_iterator()), 1);
  }
}

// info.bak as a symbolic link to a null device: the link is replaced by the old info.dat, and
// the device is never opened, written or replaced. As root the device is a copy of /dev/null
// made in the test's folder; otherwise /dev/null itself.
TEST(RealFaultBackup, LinkToANullDeviceIsReplacedNeverWrittenThrough) {
  for (const Command command : {Command::Delete, Command::Edit}) {
    SCOPED_TRACE(NameOf(command));
    TempDir dir;
    std::string device = "/dev/null";
    if (::geteuid() == 0) {
      device = dir / "null";
      ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "mknod: " << errno;
    }
    dir.Write("info.dat", ThreeRecords());
    fs::create_symlink(device, dir / "info.bak");
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index);
    EXPECT_EQ(RunCommand(command, files, index), "done");
    EXPECT_TRUE(IsCharacterDevice(device)) << device << " is no longer a device";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "info.bak")));
    EXPECT_EQ(dir.Read("info.bak"), ThreeRecords());
    EXPECT_EQ(dir.Read("info.dat"), ThreeRecordsAfter(command));
    EXPECT_TRUE(testing::TempFilesUnder(dir.path()).empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Read-only files and folders, as an unprivileged user.

enum class ReadOnly { File, Folder };
const char* NameOf(ReadOnly r) { return r == ReadOnly::File ? "File" : "Folder"; }
void PrintTo(ReadOnly r, std::ostream* os) { *os << "read-only " << NameOf(r); }

// A folder with the three records and an earlier backup, handed to user 65534: info.dat of
// mode 0444 in a folder of 0755, or info.dat of 0644 in a folder of 0555.
void MakeReadOnly(const TempDir& dir, ReadOnly what) {
  dir.Write("info.dat", ThreeRecords());
  dir.Write("info.bak", kOldBackup);
  fs::permissions(dir / "info.bak", fs::perms(0644));
  fs::permissions(dir / "info.dat", fs::perms(what == ReadOnly::File ? 0444 : 0644));
  HandOver(dir, what == ReadOnly::File ? 0755 : 0555);
}

class RealFaultReadOnly : public ::testing::TestWithParam<std::tuple<ReadOnly, Command>> {};

// Every command that must write a file it may not write fails with "File access denied."
// and leaves info.dat, info.bak and the folder as they were. An Add in a read-only folder is
// refused too: it could write into info.dat, but not the note beside it that undoes an append
// a crash interrupts.
TEST_P(RealFaultReadOnly, CommandIsRefusedAndChangesNothing) {
  const auto& [what, command] = GetParam();
  TempDir dir;
  MakeReadOnly(dir, what);
  const std::string said = AsUnprivileged([&dir, &command = command] {
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index);
    return RunCommand(command, files, index);
  });
  EXPECT_EQ(said, "File access denied.");
  EXPECT_EQ(dir.Read("info.dat"), ThreeRecords());
  EXPECT_EQ(dir.Read("info.bak"), kOldBackup);
  EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  EXPECT_EQ(ModeOf(dir / "info.dat"), what == ReadOnly::File ? 0444u : 0644u);
}

INSTANTIATE_TEST_SUITE_P(AsUnprivilegedUser, RealFaultReadOnly,
                         ::testing::Combine(::testing::Values(ReadOnly::File, ReadOnly::Folder),
                                            ::testing::Values(Command::Add, Command::Delete,
                                                              Command::Edit)),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                  NameOf(std::get<1>(info.param));
                         });

// Reading needs no write permission: the load and View's fetch work on a read-only file and
// in a read-only folder.
TEST(RealFaultReadOnlyReading, LoadAndFetchWork) {
  for (const ReadOnly what : {ReadOnly::File, ReadOnly::Folder}) {
    SCOPED_TRACE(NameOf(what));
    TempDir dir;
    MakeReadOnly(dir, what);
    const std::string said = AsUnprivileged([&dir] {
      ContactFiles files(dir.path());
      ContactIndex index;
      std::string out = Outcome([&] { LoadIndex(files, index); });
      out += " " + std::to_string(index.LabelCount());
      for (std::size_t pos = 0; pos < index.list().Count(); ++pos)
        out += "|" + std::string(index.list().Text(pos));
      out += " " + Outcome([&] {
               const std::optional<Record> acme = FetchRecord(files, index, 2);
               if (!acme || acme->fields != testing::AcmeCompany().fields ||
                   acme->notes != testing::AcmeCompany().notes)
                 throw std::runtime_error("record 2 read wrong");
             });
      return out;
    });
    EXPECT_EQ(said, "done 3|Acme|Manuals|Smith, John  (Jo) done");
    EXPECT_EQ(dir.Read("info.dat"), ThreeRecords());
    EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  }
}

// With no info.dat, the start-up load creates an empty one, which a read-only folder refuses:
// the load reports it and nothing is created.
TEST(RealFaultReadOnlyReading, MissingFileInReadOnlyFolder) {
  TempDir dir;
  HandOver(dir, 0555);
  const std::string said = AsUnprivileged([&dir] {
    ContactFiles files(dir.path());
    ContactIndex index;
    return Outcome([&] { LoadIndex(files, index); }) + " " + std::to_string(index.LabelCount());
  });
  EXPECT_EQ(said, "File access denied. 0");
  EXPECT_EQ(dir.Entries(), Names{});
}

}  // namespace
}  // namespace tolvane
