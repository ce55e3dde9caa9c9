#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/planted_backup.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists
using Names = std::vector<std::string>;

const std::string kStaleBackup = Lines({"an older backup"});

enum class Op { Delete, Replace };
void PrintTo(Op op, std::ostream* os) { *os << (op == Op::Delete ? "Delete" : "Replace"); }

IndexCheck CheckOf(std::size_t count, std::size_t k, std::string label) {
  return IndexCheck(count, k, std::move(label), LabelOf);
}

// What the Delete and Edit commands do with the files, and the desktop once it shows the
// change: the old backup they retired is released.
WriteOutcome Rewrite(ContactFiles& files, Op op, const IndexCheck& check, const Record& body) {
  tolvane::Rewrite rewrite = CopyToBackup(files, check);
  const WriteOutcome written = op == Op::Delete ? rewrite.DeleteRecord(check.ordinal())
                                                : rewrite.ReplaceRecord(check.ordinal(), body);
  files.ReleaseRetiredBackup();
  return written;
}


// Smith, Acme and Manuals: a Person, a Company and a Site.
std::string ThreeRecords() {
  return RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());
}

// A record's bytes after its marker line.
std::string BodyBytes(const Record& r) { return RecordBytes(r).substr(5); }

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}
unsigned ModeOf(const std::string& path) { return StatOf(path).st_mode & 07777; }

// Whether the file system has hard links, or refuses them as one without does.
struct Links {
  const char* name;
  int refusal;  // 0: links are made
};
const Links kLinks[] = {{"HardLinks", 0}, {"NoLinksEXDEV", EXDEV}, {"NoLinksEPERM", EPERM}};

void ExpectClosed(const ContactFiles& files) {
  EXPECT_FALSE(files.dat.IsOpen());
  EXPECT_FALSE(files.old.IsOpen());
}

struct RewriteCase {
  const char* name;
  std::string before;
  Op op;
  std::size_t count, k;
  std::string label;  // of record k, as the index holds it
  Record body;        // for Replace
  std::string after;
};

std::vector<RewriteCase> RewriteCases() {
  const Record smith = SmithPerson(), acme = AcmeCompany(),
               manuals = ManualsSite();
  const std::string s = RecordBytes(smith), a = RecordBytes(acme), m = RecordBytes(manuals);
  const std::string sLabel = MakeLabel(smith);
  const Record jones = MakeRecord(RecordKind::Person, {"Jones", "Ann"});  // empty notes
  const Record widgets = MakeRecord(RecordKind::Company, {"Widgets"}, "w1\r\nw2");
  const Record wiki{RecordKind::Site, {"Wiki", "w/index"}, "\r\n"};
  const std::string mOpen = m.substr(0, m.size() - 2);  // last line without line end
  const std::string typed = Lines({"!\xFF" "3", "Old", "addr", "n1", "!\xFF" "typed", "n3"});
  const std::string split = Lines({"!\xFF" "typed", "n3"});
  return {
      {"DeleteFirst", s + a + m, Op::Delete, 3, 1, sLabel, {}, a + m},
      {"DeleteMiddle", s + a + m, Op::Delete, 3, 2, "Acme", {}, s + m},
      {"DeleteLast", s + a + m, Op::Delete, 3, 3, "Manuals", {}, s + a},
      {"DeleteOnly", m, Op::Delete, 1, 1, "Manuals", {}, ""},
      {"ReplaceFirst", s + a + m, Op::Replace, 3, 1, sLabel, jones, RecordBytes(jones) + a + m},
      {"ReplaceMiddle", s + a + m, Op::Replace, 3, 2, "Acme", widgets,
       s + RecordBytes(widgets) + m},
      {"ReplaceLast", s + a + m, Op::Replace, 3, 3, "Manuals", wiki, s + a + RecordBytes(wiki)},
      {"ReplaceOnly", m, Op::Replace, 1, 1, "Manuals", wiki, RecordBytes(wiki)},
      {"ReplaceKeepsExtraMarkerCharacters", Lines({"!\xFF" "3extra", "Old", "addr", "n"}) + s,
       Op::Replace, 2, 1, "Old", wiki, "!\xFF" "3extra\r\n" + BodyBytes(wiki) + s},
      {"DeleteBeforeBareMarkerAtEnd", m + Lines({"!\xFF" "2"}), Op::Delete, 2, 1, "Manuals", {},
       Lines({"!\xFF" "2"})},
      {"ReplaceBeforeBareMarkerWithoutLineEnd", m + "!\xFF" "2", Op::Replace, 2, 1, "Manuals", wiki,
       RecordBytes(wiki) + "!\xFF" "2\r\n"},
      {"DeleteRecordWithMarkerTypedInNotes", typed + m, Op::Delete, 3, 1, "Old", {}, split + m},
      {"ReplaceRecordWithMarkerTypedInNotes", typed + m, Op::Replace, 3, 1, "Old", wiki,
       RecordBytes(wiki) + split + m},
      {"DeleteFirstLastLineWithoutLineEnd", s + mOpen, Op::Delete, 2, 1, sLabel, {}, m},
      {"ReplaceLastLastLineWithoutLineEnd", s + mOpen, Op::Replace, 2, 2, "Manuals", wiki,
       s + RecordBytes(wiki)},
      {"DeleteKeepsPreamble", Lines({"junk", "!x"}) + s + m, Op::Delete, 2, 1, sLabel, {},
       Lines({"junk", "!x"}) + m},
      {"ReplaceKeepsPreamble", Lines({"junk"}) + s + m, Op::Replace, 2, 2, "Manuals", wiki,
       Lines({"junk"}) + s + RecordBytes(wiki)},
      {"NothingAfterEndMarkIsCopied", s + "\x1A" + m, Op::Delete, 1, 1, sLabel, {}, ""},
  };
}

class Rewriting : public ::testing::TestWithParam<std::tuple<RewriteCase, Links>> {};

// info.bak holds the old file byte for byte: the old file itself where the file system has
// hard links, else a copy with the old file's permission bits.
TEST_P(Rewriting, GivesTheNewFileAndKeepsTheOldInTheBackup) {
  const auto& [c, links] = GetParam();
  TempDir dir;
  dir.Write("info.dat", c.before);
  dir.Write("info.bak", kStaleBackup);
  std::filesystem::permissions(dir / "info.dat", std::filesystem::perms(0640));
  const struct stat old = StatOf(dir / "info.dat");
  ContactFiles files(dir.path());
  const FaultRun run = RunFailingCall(0, 0, [&] {
    Rewrite(files, c.op, CheckOf(c.count, c.k, c.label), c.body);
  }, links.refusal);
  ASSERT_FALSE(run.threw) << run.userText;
  EXPECT_EQ(dir.Read("info.dat"), c.after);
  EXPECT_EQ(dir.Read("info.bak"), c.before);
  EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  EXPECT_EQ(ModeOf(dir / "info.dat"), 0640u);
  EXPECT_EQ(ModeOf(dir / "info.bak"), 0640u);
  const struct stat bak = StatOf(dir / "info.bak");
  EXPECT_EQ(bak.st_ino == old.st_ino, links.refusal == 0);
  if (links.refusal == 0) {
    EXPECT_EQ(bak.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
  }
  EXPECT_NE(StatOf(dir / "info.dat").st_ino, old.st_ino);
  EXPECT_TRUE(run.openFds.empty());
  ExpectClosed(files);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Rewriting,
    ::testing::Combine(::testing::ValuesIn(RewriteCases()), ::testing::ValuesIn(kLinks)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(Rewrite, SecondRewriteOverwritesTheBackup) {
  const std::string s = RecordBytes(SmithPerson()), m = RecordBytes(ManualsSite());
  TempDir dir;
  dir.Write("info.dat", s + m + s);
  ContactFiles files(dir.path());
  Rewrite(files, Op::Delete, CheckOf(3, 1, "Smith, John  (Jo)"), {});
  Rewrite(files, Op::Delete, CheckOf(2, 1, "Manuals"), {});
  EXPECT_EQ(dir.Read("info.bak"), m + s);
  EXPECT_EQ(dir.Read("info.dat"), s);
}

struct MismatchCase {
  const char* name;
  std::string before;
  IndexCheck check;
};

std::vector<MismatchCase> MismatchCases() {
  const std::string s = RecordBytes(SmithPerson()), a = RecordBytes(AcmeCompany());
  return {
      {"MoreRecordsThanIndexed", ThreeRecords(), CheckOf(2, 1, "Smith, John  (Jo)")},
      {"FewerRecordsThanIndexed", ThreeRecords(), CheckOf(4, 1, "Smith, John  (Jo)")},
      {"LabelOfKDiffers", ThreeRecords(), CheckOf(3, 2, "Acme Inc")},
      {"LabelOfLastDiffersInCase", ThreeRecords(), CheckOf(3, 3, "manuals")},
      {"FileShorterThanK", s + a, CheckOf(3, 3, "Manuals")},
      {"EmptyFile", "", CheckOf(1, 1, "Manuals")},
      {"PreambleIsNoRecord", Lines({"Manuals"}) + s + a, CheckOf(3, 3, "Acme")},
  };
}

class Mismatch : public ::testing::TestWithParam<std::tuple<MismatchCase, Op>> {};

TEST_P(Mismatch, NothingIsWritten) {
  const auto& [c, op] = GetParam();
  TempDir dir;
  dir.Write("info.dat", c.before);
  dir.Write("info.bak", kStaleBackup);
  ContactFiles files(dir.path());
  const Record body = ManualsSite();
  const FaultRun run = RunFailingCall(0, 0, [&] {
    EXPECT_THROW(Rewrite(files, op, c.check, body), IndexMismatch);
  });
  EXPECT_EQ(dir.Read("info.dat"), c.before);
  EXPECT_EQ(dir.Read("info.bak"), kStaleBackup);
  EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  EXPECT_TRUE(run.openFds.empty());
  ExpectClosed(files);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Mismatch,
    ::testing::Combine(::testing::ValuesIn(MismatchCases()),
                       ::testing::Values(Op::Delete, Op::Replace)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Op::Delete ? "_Delete" : "_Replace");
    });

// The second step refuses its input, or is never made, after CopyToBackup: info.dat and
// info.bak stay as they were and no temporary is left.
struct RefusedStep {
  const char* name;
  std::function<void(tolvane::Rewrite&)> step;
};

const RefusedStep kRefusedSteps[] = {
    {"ReplaceWithOtherKind",
     [](tolvane::Rewrite& r) {
       EXPECT_THROW(r.ReplaceRecord(2, MakeRecord(RecordKind::Person, {"Acme"})), IndexMismatch);
     }},
    {"ReplaceWithUnstorableBody",
     [](tolvane::Rewrite& r) {
       EXPECT_THROW(r.ReplaceRecord(2, MakeRecord(RecordKind::Company, {"Acme\r\nInc"})),
                    StorageRefused);
     }},
    {"DeleteBeyondTheFile",
     [](tolvane::Rewrite& r) { EXPECT_THROW(r.DeleteRecord(5), IndexMismatch); }},
    {"NeitherChangeMade", [](tolvane::Rewrite&) {}},
};

class Refused : public ::testing::TestWithParam<RefusedStep> {};

TEST_P(Refused, LeavesInfoDatAsItWas) {
  const std::string before = ThreeRecords();
  TempDir dir;
  dir.Write("info.dat", before);
  dir.Write("info.bak", kStaleBackup);
  ContactFiles files(dir.path());
  const FaultRun run = RunFailingCall(0, 0, [&] {
    tolvane::Rewrite rewrite = CopyToBackup(files, CheckOf(3, 2, "Acme"));
    GetParam().step(rewrite);
  });
  EXPECT_EQ(dir.Read("info.dat"), before);
  EXPECT_EQ(dir.Read("info.bak"), kStaleBackup);
  EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  EXPECT_TRUE(run.openFds.empty());
  ExpectClosed(files);
}

INSTANTIATE_TEST_SUITE_P(Steps, Refused, ::testing::ValuesIn(kRefusedSteps), ByName());

TEST(Rewrite, MissingInfoDatGivesFileNotFound) {
  TempDir dir;
  dir.Write("info.bak", kStaleBackup);
  ContactFiles files(dir.path());
  try {
    (void)CopyToBackup(files, CheckOf(1, 1, "Manuals"));
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.UserText(), "File not found.");
  }
  EXPECT_EQ(dir.Entries(), Names{"info.bak"});
  EXPECT_EQ(dir.Read("info.bak"), kStaleBackup);
  ExpectClosed(files);
}

TEST(Rewrite, DirectoryNamedInfoDatFailsAndCreatesNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir / "info.dat");
  ContactFiles files(dir.path());
  const FaultRun run = RunFailingCall(0, 0, [&] {
    Rewrite(files, Op::Delete, CheckOf(1, 1, "Manuals"), {});
  });
  EXPECT_TRUE(run.threw);
  EXPECT_TRUE(run.openFds.empty());
  EXPECT_EQ(dir.Entries(), Names{"info.dat"});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "info.dat"));
  ExpectClosed(files);
}

TEST(Rewrite, SymbolicLinkKeptAndItsTargetRewritten) {
  const std::string s = RecordBytes(SmithPerson()), m = RecordBytes(ManualsSite());
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  dir.Write("data/real.dat", s + m);
  std::filesystem::create_symlink("data/real.dat", dir / "info.dat");
  const ino_t old = StatOf(dir / "data/real.dat").st_ino;
  ContactFiles files(dir.path());
  Rewrite(files, Op::Delete, CheckOf(2, 1, "Smith, John  (Jo)"), {});
  EXPECT_EQ(std::filesystem::read_symlink(dir / "info.dat"), "data/real.dat");
  EXPECT_EQ(dir.Read("data/real.dat"), m);
  EXPECT_EQ(dir.Read("info.bak"), s + m);
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "info.bak"));
  EXPECT_EQ(StatOf(dir / "info.bak").st_ino, old);  // the old target itself, not the link
  EXPECT_EQ(dir.Entries(), (Names{"data", "info.bak", "info.dat"}));
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
}

// Whatever stands at the name info.bak, a Delete or an Edit replaces the name itself: a link
// is never written through or followed, a FIFO never opened, a directory renamed aside whole.
class PlantedBackupRewrite
    : public ::testing::TestWithParam<std::tuple<PlantedBackup, DataLayout, Op>> {};

TEST_P(PlantedBackupRewrite, LeavesThePlainOldFileAsTheBackup) {
  const auto& [planted, layout, op] = GetParam();
  const std::string before = ThreeRecords();
  const Record wiki{RecordKind::Site, {"Wiki", "w/index"}, "\r\n"};
  const std::string after = op == Op::Delete
                                ? RecordBytes(SmithPerson()) + RecordBytes(ManualsSite())
                                : RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) +
                                      RecordBytes(wiki);
  TempDir dir, outside;
  PlantIn(dir, outside, layout, planted, before);
  const auto outsideBefore = Snapshot(outside.path());
  ContactFiles files(dir.path());
  const WriteOutcome outcome = Rewrite(files, op, CheckOf(3, op == Op::Delete ? 2 : 3,
                                                          op == Op::Delete ? "Acme" : "Manuals"),
                                       wiki);
  EXPECT_EQ(outcome.flushError, 0);
  ExpectClosed(files);
  ExpectBackupIsTheOldFile(dir, outside, layout, planted, before, after, outsideBefore);
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    , PlantedBackupRewrite,
    ::testing::Combine(::testing::ValuesIn(PlantedBackups()),
                       ::testing::Values(DataLayout::Plain, DataLayout::Link),
                       ::testing::Values(Op::Delete, Op::Replace)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == DataLayout::Link ? "_LinkedInfoDat_" : "_") +
             (std::get<2>(info.param) == Op::Delete ? "Delete" : "Replace");
    });

// Failing every call in turn. Until info.dat's new contents are renamed into place it keeps
// its old bytes; from then on it holds the new ones. info.bak likewise: its old bytes until
// the old info.dat is renamed into place as info.bak, then the whole of the old info.dat. A
// failed link is no failure: the backup is copied instead.
enum class Layout { Regular, Link };
void PrintTo(Layout l, std::ostream* os) { *os << (l == Layout::Link ? "Link" : "Regular"); }

class RewriteFaults
    : public ::testing::TestWithParam<std::tuple<Op, InjectedError, Layout, Links>> {};

TEST_P(RewriteFaults, EveryFailedCallLeavesOldOrNewAndNothingBehind) {
  const auto& [op, error, layout, links] = GetParam();
  const std::string before = ThreeRecords();
  const Record body = MakeRecord(RecordKind::Company, {"Widgets"}, "w");
  const std::string after = RecordBytes(SmithPerson()) +
                            (op == Op::Replace ? RecordBytes(body) : "") +
                            RecordBytes(ManualsSite());
  const IndexCheck check = CheckOf(3, 2, "Acme");
  const std::string data = layout == Layout::Link ? "data/real.dat" : "info.dat";

  struct Outcome {
    FaultRun run;
    WriteOutcome written;
    std::string dat, bak;
  };
  auto attempt = [&](long n, int err) {
    TempDir dir;
    if (layout == Layout::Link) {
      std::filesystem::create_directory(dir / "data");
      std::filesystem::create_symlink("data/real.dat", dir / "info.dat");
    }
    dir.Write(data, before);
    dir.Write("info.bak", kStaleBackup);
    std::filesystem::permissions(dir / data, std::filesystem::perms(0640));
    ContactFiles files(dir.path());
    Outcome o;
    o.run = RunFailingCall(n, err, [&] { o.written = Rewrite(files, op, check, body); },
                           links.refusal);
    o.dat = dir.Read(data);
    o.bak = dir.Read("info.bak");
    ExpectClosed(files);
    EXPECT_TRUE(o.run.openFds.empty());
    EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
    EXPECT_EQ(ModeOf(dir / data), 0640u);
    if (o.bak == before) {
      EXPECT_EQ(ModeOf(dir / "info.bak"), 0640u);
    }
    if (layout == Layout::Link) {
      std::error_code ec;  // an empty path when info.dat is no longer a link
      EXPECT_EQ(std::filesystem::read_symlink(dir / "info.dat", ec), "data/real.dat");
    }
    return o;
  };

  const Outcome clean = attempt(0, 0);
  ASSERT_FALSE(clean.run.threw);
  ASSERT_EQ(clean.dat, after);
  ASSERT_EQ(clean.bak, before);
  const auto& log = clean.run.log;
  ASSERT_EQ(std::count(log.begin(), log.end(), "Link"), 1);
  ASSERT_EQ(std::count(log.begin(), log.end(), "Rename"), 2);
  const long bakInPlace = std::find(log.begin(), log.end(), "Rename") - log.begin() + 1;
  const long datInPlace = log.rend() - std::find(log.rbegin(), log.rend(), "Rename");
  // The new file is on disk before the old one becomes the backup.
  EXPECT_LT(std::find(log.begin(), log.end(), "Sync") - log.begin() + 1, bakInPlace);

  for (long n = 1; n <= clean.run.calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + ": " + log[n - 1]);
    const Outcome o = attempt(n, error.err);
    ASSERT_EQ(o.run.failedCall, log[n - 1]);
    if (o.run.threw) {
      EXPECT_EQ(o.run.code, -error.err);
      EXPECT_EQ(o.run.userText, error.userText);
    } else if (log[n - 1] == "Link" || HoldsOldBackup(clean.run, n)) {
      EXPECT_EQ(o.written.flushError, 0);  // copied, or freed by the rename, instead: nothing to tell
    } else {
      // The new info.dat is in place: only making that lasting failed, and is told as such.
      EXPECT_GT(n, datInPlace);
      EXPECT_EQ(o.written.flushError, -error.err);
    }
    const bool done = !o.run.threw;
    EXPECT_EQ(o.dat, done || n > datInPlace ? after : before);
    EXPECT_EQ(o.bak, done || n > bakInPlace ? before : kStaleBackup);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RewriteFaults,
    ::testing::Combine(::testing::Values(Op::Delete, Op::Replace),
                       ::testing::ValuesIn(kInjectedErrors),
                       ::testing::Values(Layout::Regular, Layout::Link),
                       ::testing::ValuesIn(kLinks)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == Op::Delete ? "Delete_" : "Replace_") +
             std::get<1>(info.param).name +
             (std::get<2>(info.param) == Layout::Link ? "_Link_" : "_Regular_") +
             std::get<3>(info.param).name;
    });

// The files this process holds open, as /proc/self/fd names them: a removed file's name ends
// with " (deleted)".
std::vector<std::string> OpenFileNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec) names.push_back(target.string());
  }
  return names;
}

long HeldRemovedBackups(const TempDir& dir) {
  const std::string name =
      (std::filesystem::canonical(dir.path()) / "info.bak").string() + " (deleted)";
  const auto names = OpenFileNames();
  return std::count(names.begin(), names.end(), name);
}

// A rewrite holds the old info.bak open over the rename that puts the new backup in its place,
// so that its blocks are freed after the command; the next write, the desktop's release and
// the files' end each close it, and then nothing of it is left.
TEST(Rewrite, OldBackupIsHeldOverItsRenameUntilReleased) {
  const std::string before = ThreeRecords();
  const std::string after = RecordBytes(SmithPerson()) + RecordBytes(ManualsSite());
  enum class Release { Explicit, NextTransaction, End };
  for (const Release release : {Release::Explicit, Release::NextTransaction, Release::End}) {
    SCOPED_TRACE(static_cast<int>(release));
    TempDir dir;
    dir.Write("info.dat", before);
    dir.Write("info.bak", kStaleBackup);
    const std::size_t openBefore = OpenFileNames().size();
    {
      ContactFiles files(dir.path());
      CopyToBackup(files, CheckOf(3, 2, "Acme")).DeleteRecord(2);
      EXPECT_EQ(dir.Read("info.dat"), after);
      EXPECT_EQ(dir.Read("info.bak"), before);
      EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
      EXPECT_TRUE(files.HoldsRetiredBackup());
      EXPECT_EQ(HeldRemovedBackups(dir), 1);
      EXPECT_EQ(OpenFileNames().size(), openBefore + 1);
      if (release == Release::Explicit) files.ReleaseRetiredBackup();
      if (release == Release::NextTransaction) {
        WriteTransaction write(files, {IfChanged::GoOn});
        EXPECT_FALSE(files.HoldsRetiredBackup());
        EXPECT_EQ(HeldRemovedBackups(dir), 0);
      }
      if (release != Release::End) {
        EXPECT_FALSE(files.HoldsRetiredBackup());
        EXPECT_EQ(OpenFileNames().size(), openBefore);
      }
    }
    EXPECT_EQ(HeldRemovedBackups(dir), 0);
    EXPECT_EQ(OpenFileNames().size(), openBefore);
    EXPECT_EQ(dir.Read("info.bak"), before);
  }
}

// Nothing stands at info.bak, or only a second name of info.dat: nothing is held, and a backup
// that is not a plain file is never opened (planted_backup.h's cases check what is kept).
TEST(Rewrite, NoOldBackupOrOneOfInfoDatLeavesNothingHeldAfterRelease) {
  for (const bool secondName : {false, true}) {
    TempDir dir;
    dir.Write("info.dat", ThreeRecords());
    if (secondName) std::filesystem::create_hard_link(dir / "info.dat", dir / "info.bak");
    const std::size_t openBefore = OpenFileNames().size();
    ContactFiles files(dir.path());
    CopyToBackup(files, CheckOf(3, 2, "Acme")).DeleteRecord(2);
    EXPECT_EQ(dir.Read("info.bak"), ThreeRecords());
    EXPECT_EQ(files.HoldsRetiredBackup(), secondName);
    files.ReleaseRetiredBackup();
    EXPECT_EQ(OpenFileNames().size(), openBefore);
  }
}

// A rewrite cut short between its two renames leaves info.bak a second name of info.dat. The
// next one keeps it as the backup, as it is, and leaves no temporary name: a rename of one
// name of a file over another does nothing. Every call failed in turn leaves old or new.
TEST(Rewrite, BackupThatIsAlreadyTheFileStaysAndNoTemporaryIsLeft) {
  const std::string before = ThreeRecords();
  const std::string after = RecordBytes(SmithPerson()) + RecordBytes(ManualsSite());
  auto attempt = [&](long n) {
    TempDir dir;
    dir.Write("info.dat", before);
    std::filesystem::create_hard_link(dir / "info.dat", dir / "info.bak");
    ContactFiles files(dir.path());
    const FaultRun run = RunFailingCall(n, EIO, [&] {
      Rewrite(files, Op::Delete, CheckOf(3, 2, "Acme"), {});
    });
    EXPECT_EQ(dir.Read("info.dat"), run.threw ? before : after);
    EXPECT_EQ(dir.Read("info.bak"), before);
    EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
    EXPECT_TRUE(run.openFds.empty());
    return run;
  };
  const FaultRun clean = attempt(0);
  ASSERT_FALSE(clean.threw);
  EXPECT_EQ(std::count(clean.log.begin(), clean.log.end(), "Link"), 0);
  for (long n = 1; n <= clean.calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + ": " + clean.log[n - 1]);
    attempt(n);
  }
}

// Killed between the link and its rename, a rewrite leaves a second name of info.dat under a
// temporary name: the start-up removes the name, and only the name.
TEST(Rewrite, SecondNameLeftByAKillIsRemovedAtStartUp) {
  TempDir dir;
  dir.Write("info.dat", ThreeRecords());
  std::filesystem::create_hard_link(dir / "info.dat", dir / "info.bak.tmp-0123456789abcdef");
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  EXPECT_EQ(index.LabelCount(), 3u);
  EXPECT_EQ(dir.Entries(), Names{"info.dat"});
  EXPECT_EQ(dir.Read("info.dat"), ThreeRecords());
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "info.dat"), 1u);
}

// A file that no longer matches the index, with every call failed in turn: the refusal writes
// nothing, whatever fails on the way. Only a failed removal of the new file's temporary leaves
// it, and the start-up's clean-up removes it.
TEST(Rewrite, RefusalWithEveryCallFailedWritesNothing) {
  const std::string before = ThreeRecords();
  for (long n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    TempDir dir;
    dir.Write("info.dat", before);
    dir.Write("info.bak", kStaleBackup);
    ContactFiles files(dir.path());
    bool mismatch = false;
    const FaultRun run = RunFailingCall(n, EIO, [&] {
      try {
        Rewrite(files, Op::Delete, CheckOf(3, 2, "Acme Inc"), {});
      } catch (const IndexMismatch&) {
        mismatch = true;
      }
    });
    if (run.failedCall.empty()) break;  // past the last call
    EXPECT_NE(mismatch, run.threw);
    EXPECT_EQ(dir.Read("info.dat"), before);
    EXPECT_EQ(dir.Read("info.bak"), kStaleBackup);
    EXPECT_TRUE(run.openFds.empty());
    EXPECT_EQ(TempFilesUnder(dir.path()).size(), run.failedCall == "Unlink" ? 1u : 0u);
    RemoveLeftoverTemps(dir.path());
    EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  }
}

}  // namespace
}  // namespace tolvane
