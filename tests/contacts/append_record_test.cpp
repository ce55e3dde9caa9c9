#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/storable.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists

// The Site record with the name Manuals, the address docs/index and two notes lines.
const std::string kManualsBytes =
    "\x21\xFF\x33\x0D\x0A"
    "Manuals\x0D\x0A"
    "docs/index\x0D\x0A"
    "first line\x0D\x0A"
    "second line\x0D\x0A";

TEST(AppendRecord, SiteExampleBytes) {
  TempDir dir;
  dir.Write("info.dat", "");
  ContactFiles files(dir.path());
  AppendRecord(files, ManualsSite());
  EXPECT_EQ(dir.Read("info.dat"), kManualsBytes);
  EXPECT_EQ(RecordBytes(ManualsSite()), kManualsBytes);  // the fixture agrees
  EXPECT_FALSE(files.dat.IsOpen());
}

// The file before the append and after a successful one.
struct AppendCase {
  const char* name;
  std::string before;
  Record record;
  std::string after;
};

std::vector<AppendCase> AppendCases() {
  const std::string smith = RecordBytes(SmithPerson());
  const std::string tail(100, 'j');  // longer than the record that replaces it
  std::string twentyEmptyLines;       // 19 empty fields and one empty notes line
  for (int i = 0; i < 20; ++i) twentyEmptyLines += "\r\n";
  return {
      {"EmptyPersonGivesOneEmptyNotesLine", "", MakeRecord(RecordKind::Person, {}),
       "!\xFF" "1\r\n" + twentyEmptyLines},
      {"EmptySite", "", MakeRecord(RecordKind::Site, {}), Lines({"!\xFF" "3", "", "", ""})},
      {"NotesEndingInLineEndGiveEmptyLastLine", "",
       Record{RecordKind::Site, {"a", "b"}, "n\r\n"}, Lines({"!\xFF" "3", "a", "b", "n", ""})},
      {"BlanksKept", "", Record{RecordKind::Site, {"  Manuals ", " "}, " "},
       Lines({"!\xFF" "3", "  Manuals ", " ", " "})},
      {"CompanyAfterPerson", smith, AcmeCompany(),
       smith + RecordBytes(AcmeCompany())},
      {"LastLineWithoutLineEnd", "!\xFF" "3\r\nA\r\nB\r\nnotes", ManualsSite(),
       "!\xFF" "3\r\nA\r\nB\r\nnotes\r\n" + kManualsBytes},
      {"EndMarkAfterLastLineEnd", smith + "\x1A", ManualsSite(), smith + kManualsBytes},
      {"EndMarkWithLongTail", smith + "\x1A" + tail, ManualsSite(), smith + kManualsBytes},
  };
}

class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, WritesTheRecordAfterTheOldBytes) {
  TempDir dir;
  dir.Write("info.dat", GetParam().before);
  ContactFiles files(dir.path());
  AppendRecord(files, GetParam().record);
  EXPECT_EQ(dir.Read("info.dat"), GetParam().after);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
}

INSTANTIATE_TEST_SUITE_P(Records, Append, ::testing::ValuesIn(AppendCases()), ByName());

TEST(AppendRecord, MissingFileGivesFileNotFoundAndCreatesNothing) {
  TempDir dir;
  ContactFiles files(dir.path());
  try {
    AppendRecord(files, ManualsSite());
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), -ENOENT);
    EXPECT_EQ(e.UserText(), "File not found.");
  }
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_FALSE(files.dat.IsOpen());
}

// Text the file cannot hold is refused before any call reaches the file system.
TEST(AppendRecord, RefusesUnstorableTextBeforeOpening) {
  const Record refused[] = {
      Record{RecordKind::Site, {"a\r\nb", ""}, ""},
      Record{RecordKind::Site, {"a", "b"}, "x\r\n!\xFF" "1"},
      Record{RecordKind::Company, std::vector<std::string>(12), "\x1A"},
  };
  for (const Record& r : refused) {
    TempDir dir;
    dir.Write("info.dat", kManualsBytes);
    ContactFiles files(dir.path());
    const FaultRun run = RunFailingCall(0, 0, [&] {
      EXPECT_THROW(AppendRecord(files, r), StorageRefused);
    });
    EXPECT_EQ(run.calls, 0);
    EXPECT_EQ(dir.Read("info.dat"), kManualsBytes);
  }
  TempDir dir;
  ContactFiles files(dir.path());
  const FaultRun run = RunFailingCall(0, 0, [&] {
    EXPECT_THROW(AppendRecord(files, Record{RecordKind::Person, {"only one"}, ""}),
                 std::invalid_argument);
  });
  EXPECT_EQ(run.calls, 0);
}

std::vector<AppendCase> FaultFixtures() {
  const std::string smith = RecordBytes(SmithPerson());
  const Record big{RecordKind::Site, {"big", std::string(70000, 'b')}, std::string(70000, 'n')};
  return {
      {"EmptyFile", "", ManualsSite(), kManualsBytes},
      {"EndsWithLineEnd", smith, ManualsSite(), smith + kManualsBytes},
      {"LastLineWithoutLineEnd", smith + "x", ManualsSite(),
       smith + "x\r\n" + kManualsBytes},
      {"EndMarkWithLongTail", smith + "\x1A" + std::string(100, 'j'), ManualsSite(),
       smith + kManualsBytes},
      {"RecordWrittenInSeveralPieces", smith + "\x1A", big, smith + RecordBytes(big)},
  };
}

class AppendFaults
    : public ::testing::TestWithParam<std::tuple<AppendCase, InjectedError>> {};

// A failure at any call leaves info.dat byte for byte as it was, and nothing open; only once
// the note is removed has the append happened, and a failure to flush the folder after that
// is told as such.
TEST_P(AppendFaults, EveryFailedCallLeavesTheFileAsItWas) {
  const auto& [fixture, error] = GetParam();
  TempDir dir;
  ContactFiles files(dir.path());
  dir.Write("info.dat", fixture.before);
  const FaultRun clean = RunFailingCall(0, 0, [&] { AppendRecord(files, fixture.record); });
  ASSERT_FALSE(clean.threw);
  ASSERT_EQ(dir.Read("info.dat"), fixture.after);
  const auto noteRemoved = std::find(clean.log.rbegin(), clean.log.rend(), "Unlink");
  ASSERT_NE(noteRemoved, clean.log.rend());
  const long happened = static_cast<long>(clean.log.rend() - noteRemoved);
  for (long n = 1; n <= clean.calls; ++n) {
    dir.Write("info.dat", fixture.before);
    WriteOutcome outcome;
    const FaultRun run =
        RunFailingCall(n, error.err, [&] { outcome = AppendRecord(files, fixture.record); });
    SCOPED_TRACE("call " + std::to_string(n) + ": " + run.failedCall);
    ASSERT_EQ(run.failedCall, clean.log[n - 1]);
    if (n > happened) {
      EXPECT_FALSE(run.threw);
      EXPECT_EQ(outcome.flushError, -error.err);
      EXPECT_EQ(dir.Read("info.dat"), fixture.after);
      EXPECT_TRUE(run.openFds.empty());
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
      continue;
    }
    EXPECT_TRUE(run.threw);
    EXPECT_EQ(run.code, -error.err);
    EXPECT_EQ(run.userText, error.userText);
    EXPECT_EQ(dir.Read("info.dat"), fixture.before);
    EXPECT_TRUE(run.openFds.empty());
    EXPECT_FALSE(files.dat.IsOpen());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AppendFaults,
    ::testing::Combine(::testing::ValuesIn(FaultFixtures()),
                       ::testing::ValuesIn(kInjectedErrors)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(AppendRecord, DirectoryNamedInfoDatFails) {
  TempDir dir;
  std::filesystem::create_directory(dir / "info.dat");
  ContactFiles files(dir.path());
  EXPECT_THROW(AppendRecord(files, ManualsSite()), FileError);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
  EXPECT_TRUE(std::filesystem::is_empty(dir / "info.dat"));
  EXPECT_FALSE(files.dat.IsOpen());
}

// A device is never written: not even /dev/full, which would only fail.
TEST(AppendRecord, LinkToADeviceIsRefused) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir / "info.dat");
  ContactFiles files(dir.path());
  try {
    AppendRecord(files, ManualsSite());
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.UserText(), "File access denied.");
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
  EXPECT_EQ(std::filesystem::read_symlink(dir / "info.dat"), "/dev/full");
  EXPECT_FALSE(files.dat.IsOpen());
}

}  // namespace
}  // namespace tolvane
