// The write transaction: every file-system call of an append and of a rewrite (an Edit's,
// which keeps the old file as info.bak, and a sync's, which leaves info.bak alone) made to
// fail in turn; a replaced record's marker line kept byte for byte; the stamp check refusing
// a changed file or going on with it.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/write_transaction.h"
#include "index/make_label.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;

const std::string kStaleBackup = Lines({"an older backup"});

std::string ThreeRecords() {
  return RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());
}

FileStamp StampOf(const ContactFiles& files) { return CurrentStamp(files); }

const Record kWiki{RecordKind::Site, {"Wiki", "w/index"}, "\r\n"};
const Record kWidgets = MakeRecord(RecordKind::Company, {"Widgets"}, "w");

// The rules of the user's Edit of record k, whose label the index holds, and of a sync.
RewriteRules EditRules(std::size_t count, std::size_t k, std::string label) {
  return {IndexCheck(count, k, std::move(label), LabelOf)};
}
RewriteRules SyncRules(std::size_t count) { return {IndexCheck(count), true, false}; }

struct WriteCase {
  const char* name;
  std::function<void(WriteTransaction&)> write;
  std::string after;  // info.dat after the write
  bool keepsBackup;   // info.bak then holds the old info.dat; else it is never touched
};

std::vector<WriteCase> WriteCases() {
  const std::string s = RecordBytes(SmithPerson()), a = RecordBytes(AcmeCompany()),
                    m = RecordBytes(ManualsSite());
  return {
      {"Append",
       [](WriteTransaction& w) {
         const Record records[] = {kWiki, kWidgets};
         w.Append(records);
       },
       s + a + m + RecordBytes(kWiki) + RecordBytes(kWidgets), false},
      {"EditRewrite", [](WriteTransaction& w) { w.Rewrite({{2, kWidgets}}, EditRules(3, 2, "Acme")); },
       s + RecordBytes(kWidgets) + m, true},
      // Smith deleted, and the Site Manuals replaced by a Company, with that kind's marker line.
      {"SyncRewrite",
       [](WriteTransaction& w) { w.Rewrite({{1, std::nullopt}, {3, kWidgets}}, SyncRules(3)); },
       a + RecordBytes(kWidgets), false},
  };
}

class TransactionFaults : public ::testing::TestWithParam<std::tuple<WriteCase, InjectedError>> {};

// Until the change is in place info.dat holds its old bytes, then the new ones, whole; no
// temporary is left; a failure before that is the error, one after it the NotFlushed notice;
// files.seen is the file's stamp either way (the start-up load had made it so).
TEST_P(TransactionFaults, EveryFailedCallLeavesOldOrNewWholeAndSeenRight) {
  const auto& [c, error] = GetParam();
  const std::string before = ThreeRecords();
  struct Outcome {
    FaultRun run;
    std::vector<Notice> notices;
  };
  FaultRun cleanRun;  // the run with no call failed, once made
  auto attempt = [&](long n) {
    TempDir dir;
    dir.Write("info.dat", before);
    dir.Write("info.bak", kStaleBackup);
    ContactFiles files(dir.path());
    files.seen = StampOf(files);
    Outcome o;
    o.run = RunFailingCall(n, error.err, [&] {
      WriteTransaction write(files, {IfChanged::Refuse});
      c.write(write);
      files.ReleaseRetiredBackup();  // as the desktop does once it shows the change
    });
    o.notices = files.TakeNotices();
    const std::string dat = dir.Read("info.dat"), bak = dir.Read("info.bak");
    EXPECT_TRUE(o.run.openFds.empty());
    EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
    if (o.run.threw) {
      EXPECT_EQ(o.run.code, -error.err);
      EXPECT_EQ(dat, before);
      EXPECT_TRUE(o.notices.empty());
    } else {
      EXPECT_EQ(dat, c.after);
      // A failed call that did not stop the write came after the change, and is told; a
      // refused link is none (the backup is copied instead), nor is a failed close of a
      // descriptor whose work was done (the folder's after its flush, the lock's), nor one of
      // those that hold the old backup open over its rename.
      const std::string& failed = o.run.failedCall;
      if (failed == "Close") EXPECT_LE(o.notices.size(), 1u);
      else if (!failed.empty() && HoldsOldBackup(cleanRun, n)) EXPECT_TRUE(o.notices.empty());
      else EXPECT_EQ(o.notices.size(), !failed.empty() && failed != "Link" ? 1u : 0u);
      for (const Notice& notice : o.notices) {
        EXPECT_EQ(notice.kind, Notice::Kind::NotFlushed);
        EXPECT_EQ(notice.code, -error.err);
      }
    }
    if (!c.keepsBackup) EXPECT_EQ(bak, kStaleBackup);
    else if (!o.run.threw) EXPECT_EQ(bak, before);
    else EXPECT_TRUE(bak == kStaleBackup || bak == before);
    // A note left to put the old bytes back later leaves the file to the next writer.
    if (!std::filesystem::exists(dir / "info.dat.undo")) EXPECT_EQ(files.seen, StampOf(files));
    return o;
  };
  const Outcome clean = attempt(0);
  ASSERT_FALSE(clean.run.threw);
  ASSERT_TRUE(clean.notices.empty());
  cleanRun = clean.run;
  for (long n = 1; n <= clean.run.calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + ": " + clean.run.log[n - 1]);
    EXPECT_EQ(attempt(n).run.failedCall, clean.run.log[n - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TransactionFaults,
    ::testing::Combine(::testing::ValuesIn(WriteCases()),
                       ::testing::Values(kInjectedErrors[0], kInjectedErrors[1])),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A replaced record keeps its marker line as it was read: the kind digit and every byte after
// it. Only a sync may give a record another kind, which starts with that kind's marker line.
struct MarkerCase {
  const char* name;
  Record body;
  bool bySync;
  std::optional<std::string> markerAfter;  // nothing: refused, the file as it was
};

class MarkerLine : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerLine, OfAReplacedRecordIsKeptByteForByte) {
  const MarkerCase& c = GetParam();
  const std::string marker = "!\xFF" "3 kept \xFF!\xFF" "1\t";
  const std::string rest = RecordBytes(SmithPerson());
  const std::string before = marker + "\r\n" + Lines({"Old", "addr", "n"}) + rest;
  TempDir dir;
  dir.Write("info.dat", before);
  ContactFiles files(dir.path());
  files.seen = StampOf(files);
  WriteTransaction write(files, {IfChanged::Refuse});
  const RewriteRules rules = c.bySync ? SyncRules(2) : EditRules(2, 1, "Old");
  if (!c.markerAfter) {
    EXPECT_THROW(write.Rewrite({{1, c.body}}, rules), IndexMismatch);
    EXPECT_EQ(dir.Read("info.dat"), before);
    return;
  }
  write.Rewrite({{1, c.body}}, rules);
  EXPECT_EQ(dir.Read("info.dat"), *c.markerAfter + "\r\n" + RecordBytes(c.body).substr(5) + rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerLine,
    ::testing::Values(
        MarkerCase{"EditKeepsIt", kWiki, false, "!\xFF" "3 kept \xFF!\xFF" "1\t"},
        MarkerCase{"SyncKeepsIt", kWiki, true, "!\xFF" "3 kept \xFF!\xFF" "1\t"},
        MarkerCase{"SyncGivesAnotherKindItsMarkerLine", kWidgets, true, "!\xFF" "2"},
        MarkerCase{"EditOfAnotherKindIsRefused", kWidgets, false, std::nullopt}),
    ByName());

// Another program's change since the index was loaded: Delete and Edit refuse it with nothing
// written; Add, import and the sync go on and read the file again.
TEST(WriteTransaction, RefusesAChangedFileWithNothingWritten) {
  TempDir dir;
  dir.Write("info.dat", ThreeRecords());
  ContactFiles files(dir.path());
  files.seen = StampOf(files);
  dir.Write("info.dat", RecordBytes(AcmeCompany()));  // saved over by another program
  EXPECT_THROW(WriteTransaction(files, {IfChanged::Refuse}), IndexMismatch);
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(AcmeCompany()));
  EXPECT_FALSE(dir.Exists("info.bak"));
  EXPECT_NE(files.seen, StampOf(files));
}

TEST(WriteTransaction, GoesOnWithAChangedFileWhenToldTo) {
  TempDir dir;
  dir.Write("info.dat", ThreeRecords());
  ContactFiles files(dir.path());
  files.seen = StampOf(files);
  dir.Write("info.dat", RecordBytes(AcmeCompany()));
  WriteTransaction write(files, {IfChanged::GoOn});
  EXPECT_TRUE(write.fileChanged());
  write.Append(std::span(&kWiki, 1));
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(AcmeCompany()) + RecordBytes(kWiki));
  EXPECT_EQ(files.seen, StampOf(files));
  EXPECT_EQ(write.stamp(), StampOf(files));
}

TEST(WriteTransaction, AnUnchangedFileIsNoChangeAndAMissingOneCountsAsUnchanged) {
  TempDir dir;
  ContactFiles files(dir.path());
  {
    WriteTransaction write(files, {IfChanged::Refuse});  // no info.dat: the write's open says so
    EXPECT_FALSE(write.fileChanged());
    EXPECT_FALSE(write.stamp().known());
  }
  dir.Write("info.dat", ThreeRecords());
  files.seen = StampOf(files);
  WriteTransaction write(files, {IfChanged::Refuse});
  EXPECT_FALSE(write.fileChanged());
}

// The sync compares with the stamp of its own read, and its writes leave files.seen, which
// names what the index was loaded from: the caller loads the index again.
TEST(WriteTransaction, AnExpectedStampIsComparedAsItIsAndSeenNeedNotFollow) {
  TempDir dir;
  ContactFiles files(dir.path());
  const FileStamp none = StampOf(files);  // read when there was no file
  dir.Write("info.dat", ThreeRecords());
  EXPECT_TRUE(WriteTransaction(files, {IfChanged::GoOn, none, false}).fileChanged());
  const FileStamp read = StampOf(files);
  WriteTransaction write(files, {IfChanged::Refuse, read, false});
  EXPECT_FALSE(write.fileChanged());
  write.Rewrite({{2, std::nullopt}}, SyncRules(3));
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(SmithPerson()) + RecordBytes(ManualsSite()));
  EXPECT_EQ(files.seen, FileStamp{});
  EXPECT_EQ(write.stamp(), StampOf(files));
  EXPECT_FALSE(dir.Exists("info.bak"));
}

}  // namespace
}  // namespace tolvane
