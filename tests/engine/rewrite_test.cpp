#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "contacts/storable.h"
#include "index/make_label.h"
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

// What the Delete and Edit commands do with the files.
WriteOutcome Rewrite(ContactFiles& files, Op op, const IndexCheck& check, const Record& body) {
  tolvane::Rewrite rewrite = CopyToBackup(files, check);
  if (op == Op::Delete) return rewrite.DeleteRecord(check.ordinal());
  return rewrite.ReplaceRecord(check.ordinal(), body);
}

// Smith, Acme and Manuals: a Person, a Company and a Site.
std::string ThreeRecords() {
  return RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());
}

// A record's bytes after its marker line.
std::string BodyBytes(const Record& r) { return RecordBytes(r).substr(5); }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

void ExpectClosed(const ContactFiles& files) {
  EXPECT_FALSE(files.dat.IsOpen());
  EXPECT_FALSE(files.bak.IsOpen());
}

struct RewriteCase {
  const char* name;
  std::string before;
  Op op;
  std::size_t count, k;
  std::string label;  // of record k, as the index holds it
  Record body;        // for Replace
  std::string after;
  std::optional<std::string> bak;  // when info.bak does not hold `before` exactly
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
      {"DeleteFirst", s + a + m, Op::Delete, 3, 1, sLabel, {}, a + m, {}},
      {"DeleteMiddle", s + a + m, Op::Delete, 3, 2, "Acme", {}, s + m, {}},
      {"DeleteLast", s + a + m, Op::Delete, 3, 3, "Manuals", {}, s + a, {}},
      {"DeleteOnly", m, Op::Delete, 1, 1, "Manuals", {}, "", {}},
      {"ReplaceFirst", s + a + m, Op::Replace, 3, 1, sLabel, jones, RecordBytes(jones) + a + m, {}},
      {"ReplaceMiddle", s + a + m, Op::Replace, 3, 2, "Acme", widgets,
       s + RecordBytes(widgets) + m, {}},
      {"ReplaceLast", s + a + m, Op::Replace, 3, 3, "Manuals", wiki, s + a + RecordBytes(wiki), {}},
      {"ReplaceOnly", m, Op::Replace, 1, 1, "Manuals", wiki, RecordBytes(wiki), {}},
      {"ReplaceKeepsExtraMarkerCharacters", Lines({"!\xFF" "3extra", "Old", "addr", "n"}) + s,
       Op::Replace, 2, 1, "Old", wiki, "!\xFF" "3extra\r\n" + BodyBytes(wiki) + s, {}},
      {"DeleteBeforeBareMarkerAtEnd", m + Lines({"!\xFF" "2"}), Op::Delete, 2, 1, "Manuals", {},
       Lines({"!\xFF" "2"}), {}},
      {"ReplaceBeforeBareMarkerWithoutLineEnd", m + "!\xFF" "2", Op::Replace, 2, 1, "Manuals", wiki,
       RecordBytes(wiki) + "!\xFF" "2\r\n", m + "!\xFF" "2\r\n"},
      {"DeleteRecordWithMarkerTypedInNotes", typed + m, Op::Delete, 3, 1, "Old", {}, split + m, {}},
      {"ReplaceRecordWithMarkerTypedInNotes", typed + m, Op::Replace, 3, 1, "Old", wiki,
       RecordBytes(wiki) + split + m, {}},
      {"DeleteFirstLastLineWithoutLineEnd", s + mOpen, Op::Delete, 2, 1, sLabel, {}, m, s + m},
      {"ReplaceLastLastLineWithoutLineEnd", s + mOpen, Op::Replace, 2, 2, "Manuals", wiki,
       s + RecordBytes(wiki), s + m},
      {"DeleteKeepsPreamble", Lines({"junk", "!x"}) + s + m, Op::Delete, 2, 1, sLabel, {},
       Lines({"junk", "!x"}) + m, {}},
      {"ReplaceKeepsPreamble", Lines({"junk"}) + s + m, Op::Replace, 2, 2, "Manuals", wiki,
       Lines({"junk"}) + s + RecordBytes(wiki), {}},
      {"NothingAfterEndMarkIsCopied", s + "\x1A" + m, Op::Delete, 1, 1, sLabel, {}, "", s},
  };
}

class Rewriting : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewriting, GivesTheNewFileAndKeepsTheOldInTheBackup) {
  const RewriteCase& c = GetParam();
  TempDir dir;
  dir.Write("info.dat", c.before);
  dir.Write("info.bak", kStaleBackup);
  std::filesystem::permissions(dir / "info.dat", std::filesystem::perms(0640));
  ContactFiles files(dir.path());
  Rewrite(files, c.op, CheckOf(c.count, c.k, c.label), c.body);
  EXPECT_EQ(dir.Read("info.dat"), c.after);
  EXPECT_EQ(dir.Read("info.bak"), c.bak.value_or(c.before));
  EXPECT_EQ(dir.Entries(), (Names{"info.bak", "info.dat"}));
  EXPECT_EQ(ModeOf(dir / "info.dat"), 0640u);
  ExpectClosed(files);
}

INSTANTIATE_TEST_SUITE_P(Records, Rewriting, ::testing::ValuesIn(RewriteCases()), ByName());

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

// The second step refuses its input, or is never made, after CopyToBackup: info.dat stays, no
// temporary is left, and info.bak keeps its old bytes unless the copy was already in place.
struct RefusedStep {
  const char* name;
  std::function<void(tolvane::Rewrite&)> step;
  bool backupKept;  // refused before the copy is put in place of the old info.bak
};

const RefusedStep kRefusedSteps[] = {
    {"ReplaceWithOtherKind",
     [](tolvane::Rewrite& r) {
       EXPECT_THROW(r.ReplaceRecord(2, MakeRecord(RecordKind::Person, {"Acme"})), IndexMismatch);
     },
     false},
    {"ReplaceWithUnstorableBody",
     [](tolvane::Rewrite& r) {
       EXPECT_THROW(r.ReplaceRecord(2, MakeRecord(RecordKind::Company, {"Acme\r\nInc"})),
                    StorageRefused);
     },
     true},
    {"DeleteBeyondTheFile",
     [](tolvane::Rewrite& r) { EXPECT_THROW(r.DeleteRecord(5), IndexMismatch); }, false},
    {"NeitherChangeMade", [](tolvane::Rewrite&) {}, true},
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
  EXPECT_EQ(dir.Read("info.bak"), GetParam().backupKept ? kStaleBackup : before);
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
  ContactFiles files(dir.path());
  Rewrite(files, Op::Delete, CheckOf(2, 1, "Smith, John  (Jo)"), {});
  EXPECT_EQ(std::filesystem::read_symlink(dir / "info.dat"), "data/real.dat");
  EXPECT_EQ(dir.Read("data/real.dat"), m);
  EXPECT_EQ(dir.Read("info.bak"), s + m);
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "info.bak"));
  EXPECT_EQ(dir.Entries(), (Names{"data", "info.bak", "info.dat"}));
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
}

// Failing every call in turn. Until info.dat's new contents are renamed into place it keeps
// its old bytes; from then on it holds the new ones. info.bak likewise: its old bytes until
// the copy is renamed into place, then the whole of the old info.dat.
enum class Layout { Regular, Link };
void PrintTo(Layout l, std::ostream* os) { *os << (l == Layout::Link ? "Link" : "Regular"); }

class RewriteFaults
    : public ::testing::TestWithParam<std::tuple<Op, InjectedError, Layout>> {};

TEST_P(RewriteFaults, EveryFailedCallLeavesOldOrNewAndNothingBehind) {
  const auto& [op, error, layout] = GetParam();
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
    o.run = RunFailingCall(n, err, [&] { o.written = Rewrite(files, op, check, body); });
    o.dat = dir.Read(data);
    o.bak = dir.Read("info.bak");
    ExpectClosed(files);
    EXPECT_TRUE(o.run.openFds.empty());
    EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
    EXPECT_EQ(ModeOf(dir / data), 0640u);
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
  ASSERT_EQ(std::count(log.begin(), log.end(), "Rename"), 2);
  const long bakInPlace = std::find(log.begin(), log.end(), "Rename") - log.begin() + 1;
  const long datInPlace = log.rend() - std::find(log.rbegin(), log.rend(), "Rename");

  for (long n = 1; n <= clean.run.calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + ": " + log[n - 1]);
    const Outcome o = attempt(n, error.err);
    ASSERT_EQ(o.run.failedCall, log[n - 1]);
    if (o.run.threw) {
      EXPECT_EQ(o.run.code, -error.err);
      EXPECT_EQ(o.run.userText, error.userText);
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
                       ::testing::Values(Layout::Regular, Layout::Link)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == Op::Delete ? "Delete_" : "Replace_") +
             std::get<1>(info.param).name +
             (std::get<2>(info.param) == Layout::Link ? "_Link" : "_Regular");
    });

}  // namespace
}  // namespace tolvane
