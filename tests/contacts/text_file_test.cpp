#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contacts/folder.h"
#include "contacts/file_error.h"
#include "contacts/text_file.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists
using LineList = std::vector<std::string>;

constexpr std::size_t kReadBuffer = 256 * 1024;  // what a reading handle reads at a time

// Every line of the file, read the way the program's readers do: end test, then a line.
LineList ReadLines(TextFile& file) {
  LineList lines;
  for (;;) {
    bool end = false;
    EXPECT_EQ(file.AtEnd(end), 0);
    if (end) return lines;
    std::string line;
    EXPECT_EQ(file.ReadLine(line), 0);
    lines.push_back(line);
  }
}

// A file "f" in a fresh directory holding `bytes`, and a handle bound to it.
struct BoundFile {
  explicit BoundFile(const std::string& bytes) {
    dir.Write("f", bytes);
    file.Bind(dir / "f");
  }
  TempDir dir;
  TextFile file;
};

LineList ReadLinesOf(const std::string& path) {
  TextFile file;
  file.Bind(path);
  EXPECT_EQ(file.OpenRead(), 0);
  LineList lines = ReadLines(file);
  EXPECT_EQ(file.Close(), 0);
  return lines;
}

TEST(TextFile, EndTestIsTrueRightAfterTheFinalLineEnd) {
  BoundFile bound("a\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenRead(), 0);
  bool end = true;
  ASSERT_EQ(file.AtEnd(end), 0);
  EXPECT_FALSE(end);
  std::string line;
  ASSERT_EQ(file.ReadLine(line), 0);
  EXPECT_EQ(line, "a");
  ASSERT_EQ(file.AtEnd(end), 0);
  EXPECT_TRUE(end);
  line = "stale";
  EXPECT_EQ(file.ReadLine(line), 0);
  EXPECT_EQ(line, "");
}

struct ReadCase {
  const char* name;
  std::string bytes;
  LineList lines;
};

std::vector<ReadCase> ReadCases() {
  const std::string buffer(kReadBuffer - 1, 'a');  // with its CR, fills the read buffer
  const std::string hundredK(100000, 'L');
  const std::string huge(3 * kReadBuffer + 17, 'H');  // longer than the buffer grows at once
  return {
      {"Empty", "", {}},
      {"CrLf", "a\r\nb\r\n", {"a", "b"}},
      {"CrAlone", "a\rb\rc", {"a", "b", "c"}},
      {"LfAloneIsOrdinary", "a\nb\nc\r\nd", {"a\nb\nc", "d"}},
      {"LfOnlyFile", "a\nb\n", {"a\nb\n"}},
      {"CrThenCrLf", "a\r\r\nb\r\n", {"a", "", "b"}},
      {"EmptyLines", "\r\n\r\n", {"", ""}},
      {"LastLineWithoutLineEnd", "a\r\nlast", {"a", "last"}},
      {"MarkerBytesKept", "!\xFF" "1 \r\n\xFF\xFE\r\n", {"!\xFF" "1 ", "\xFF\xFE"}},
      {"EndMarkMidLine", "ab\r\ncd\x1A" "ef\r\ngh\r\n", {"ab", "cd"}},
      {"EndMarkAfterLastLineEnd", "ab\r\n\x1A", {"ab"}},
      {"EndMarkAfterLastLineEndThenMore", "ab\r\n\x1A" "cd\r\n", {"ab"}},
      {"EndMarkFirst", "\x1A" "ab\r\n", {}},
      {"EndMarkBetweenCrAndLf", "ab\r\x1A\ncd", {"ab"}},
      {"LineOf100000", hundredK + "\r\nnext\r\n", {hundredK, "next"}},
      {"CrLfSplitAcrossBuffer", buffer + "\r\nnext\r\n", {buffer, "next"}},
      {"CrLfSplitAcrossBufferAtEnd", buffer + "\r\n", {buffer}},
      {"CrLastInBufferNoLf", buffer + "\rnext", {buffer, "next"}},
      {"LfFirstInSecondBuffer", buffer + "a\r\nb", {buffer + "a", "b"}},
      {"LineLongerThanBuffer", huge + "\r\n" + huge, {huge, huge}},
      {"EndMarkInSecondBuffer", huge + "\r\nx\x1Ay", {huge, "x"}},
      {"EndMarkThenMoreThanABuffer", "ab\r\nc\x1A" + huge + "\r\nd\r\n", {"ab", "c"}},
  };
}

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheLinesOfTheFile) {
  TempDir dir;
  dir.Write("f", GetParam().bytes);
  EXPECT_EQ(ReadLinesOf(dir / "f"), GetParam().lines);
}

// Without end tests in between, ReadLine alone gives the same lines, then empty ones.
TEST_P(Reading, ReadLineAloneGivesTheSameLinesThenEmptyOnes) {
  BoundFile bound(GetParam().bytes);
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenRead(), 0);
  LineList lines(GetParam().lines.size() + 2);
  for (std::string& line : lines) ASSERT_EQ(file.ReadLine(line), 0);
  LineList expected = GetParam().lines;
  expected.resize(lines.size());
  EXPECT_EQ(lines, expected);
  bool end = false;
  EXPECT_EQ(file.AtEnd(end), 0);
  EXPECT_TRUE(end);
}

INSTANTIATE_TEST_SUITE_P(Files, Reading, ::testing::ValuesIn(ReadCases()), ByName());

// CopyToMarkerLine writes the lines before the next marker line as WriteLine would (each with
// CR LF), whatever their ends: CR LF copied in runs, a CR alone, bare LFs inside a line, a 0xFF
// or "!\xFF" that does not start a line, long lines, and a lone CR where a read ends.
TEST(TextFile, CopyToMarkerLineWritesTheLinesBeforeTheNextRecord) {
  const std::string a20(20, 'a'), b40(40, 'b');
  std::string big;
  while (big.size() < kReadBuffer - 3) big += "line\r\n";
  big.resize(kReadBuffer - 1);
  big += "\rtail\r\n";
  const std::string cases[] = {
      "",
      "short\r\nlines\r\n",
      b40 + "\r\n" + b40 + "\r\n",
      a20 + "\r" + a20 + "\r\n",
      "x\rpost\r\n",
      b40 + "\xFF" + "\r\n",
      "a!\xFF" "1\r\n" + a20 + "!\xFF\r\n",
      "\n\n" + a20 + "\n\r\n",
      a20 + "\r",
      b40 + "\r\r\n\r",
      big,
  };
  for (const std::string& before : cases) {
    for (const bool marker : {true, false}) {
      const std::string bytes = before + (marker ? "!\xFF" "1\r\nnext\r\n" : "");
      SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 80)));
      std::string want;  // the lines before the marker line, each with CR LF
      for (std::size_t at = 0; at < before.size();) {
        const std::size_t cr = std::min(before.find('\r', at), before.size());
        want += before.substr(at, cr - at) + "\r\n";
        at = cr + (before.compare(cr, 2, "\r\n") == 0 ? 2 : 1);
      }
      BoundFile f(bytes);
      TextFile out;
      out.Bind(f.dir / "out");
      ASSERT_EQ(f.file.OpenRead(), 0);
      ASSERT_EQ(out.OpenWrite(), 0);
      bool found = false;
      ASSERT_EQ(f.file.CopyToMarkerLine(out, found), 0);
      EXPECT_EQ(found, marker);
      std::string line;
      EXPECT_EQ(f.file.ReadLine(line), 0);
      EXPECT_EQ(line, marker ? "!\xFF" "1" : "");
      ASSERT_EQ(out.Close(), 0);
      ASSERT_EQ(f.file.Close(), 0);
      EXPECT_EQ(f.dir.Read("out"), want);
    }
  }
}

TEST(TextFile, CharacterDeviceIsRefused) {
  TextFile file;
  file.Bind("/dev/null");
  EXPECT_EQ(file.OpenRead(), kNotPlainFile);
  EXPECT_FALSE(file.IsOpen());
}

// The bytes read are the ones the file held at the open.
TEST(TextFile, ReadsOnlyWhatTheFileHeldWhenOpened) {
  BoundFile bound("a\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenRead(), 0);
  std::ofstream(dir / "f", std::ios::binary | std::ios::app) << "grown\r\n";
  EXPECT_EQ(ReadLines(file), LineList{"a"});
}

// Reading and appending need the file: a missing one gives ENOENT and is not created.
TEST(TextFile, OpenReadAndOpenAppendOfMissingFileCreateNothing) {
  for (int (TextFile::*open)() : {&TextFile::OpenRead, &TextFile::OpenAppend}) {
    TempDir dir;
    TextFile file;
    file.Bind(dir / "missing");
    EXPECT_EQ((file.*open)(), -ENOENT);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// Each way of opening for output, and what a later read of the same handle must see.
struct OutputOpen {
  const char* name;
  int (TextFile::*open)();
  std::string before;  // the file before the open
  std::string after;   // the file after writing "x" and "y"
  LineList lines;      // the lines of `after`
};

const OutputOpen kOutputOpens[] = {
    {"Write", &TextFile::OpenWrite, "old\r\n", "x\r\ny\r\n", {"x", "y"}},
    {"Append", &TextFile::OpenAppend, "old\r\n", "old\r\nx\r\ny\r\n", {"old", "x", "y"}},
    {"Replace", &TextFile::OpenReplace, "old\r\n", "x\r\ny\r\n", {"x", "y"}},
};

class OutputHandle : public ::testing::TestWithParam<OutputOpen> {};

TEST_P(OutputHandle, OpeningForReadingWritesOutWhatWasBuffered) {
  BoundFile bound(GetParam().before);
  auto& [dir, file] = bound;
  ASSERT_EQ((file.*GetParam().open)(), 0);
  ASSERT_EQ(file.WriteLine("x"), 0);
  ASSERT_EQ(file.WriteLine("y"), 0);
  ASSERT_EQ(file.OpenRead(), 0);  // no Close in between
  EXPECT_EQ(file.mode(), TextFile::Mode::Reading);
  EXPECT_EQ(dir.Read("f"), GetParam().after);
  EXPECT_EQ(ReadLines(file), GetParam().lines);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST_P(OutputHandle, ReadingAndEndTestAreRefused) {
  BoundFile bound(GetParam().before);
  auto& [dir, file] = bound;
  ASSERT_EQ((file.*GetParam().open)(), 0);
  std::string line;
  bool end = false;
  EXPECT_EQ(file.ReadLine(line), kNotOpenForInput);
  EXPECT_EQ(file.AtEnd(end), kNotOpenForInput);
  EXPECT_EQ(file.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputHandle, ::testing::ValuesIn(kOutputOpens), ByName());

TEST(TextFile, ClosedHandleRefusesEveryLineOperation) {
  BoundFile bound("a\r\n");
  auto& [dir, file] = bound;
  for (int round = 0; round < 2; ++round) {  // never opened, then opened and closed
    std::string line;
    std::string_view view;
    bool end = false;
    EXPECT_EQ(file.ReadLine(line), kNotOpenForInput);
    EXPECT_EQ(file.NextLine(view), kNotOpenForInput);
    EXPECT_EQ(file.AtEnd(end), kNotOpenForInput);
    EXPECT_EQ(file.WriteLine("x"), kNotOpenForOutput);
    EXPECT_EQ(file.Close(), 0);
    ASSERT_EQ(file.OpenRead(), 0);
    ASSERT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(dir.Read("f"), "a\r\n");
}

TEST(TextFile, WriteOnReadingHandleIsRefused) {
  BoundFile bound("a\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenRead(), 0);
  EXPECT_EQ(file.WriteLine("x"), kNotOpenForOutput);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Read("f"), "a\r\n");
}

TEST(TextFile, OpenWriteCreatesOrEmpties) {
  TempDir dir;
  dir.Write("old", "old\r\n");
  for (const char* name : {"old", "new"}) {
    TextFile file;
    file.Bind(dir / name);
    ASSERT_EQ(file.OpenWrite(), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_TRUE(dir.Exists(name));
    EXPECT_EQ(dir.Read(name), "") << name;
  }
}

// Appending "new" to a file: where an end-of-file mark in the last 128 bytes cuts it, and
// when a line end goes first.
struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
};

std::vector<AppendCase> AppendCases() {
  const std::string x70(70, 'x'), j127(127, 'j'), j128(128, 'j'), j40(40, 'j');
  return {
      {"EmptyFile", "", "new\r\n"},
      {"EndsWithLineEnd", "a\r\n", "a\r\nnew\r\n"},
      {"LastLineWithoutLineEnd", "a\r\nb", "a\r\nb\r\nnew\r\n"},
      {"LastLineEndsWithLfAlone", "a\n", "a\n\r\nnew\r\n"},
      {"EndsWithCrAlone", "a\r", "a\rnew\r\n"},
      {"MarkAfterLastLineEnd", "a\r\n\x1A", "a\r\nnew\r\n"},
      {"MarkWithLongTail", "a\r\n\x1A" + j40, "a\r\nnew\r\n"},
      {"MarkCutsLastLine", "a\r\nb\x1A" "c", "a\r\nb\r\nnew\r\n"},
      {"MarkOnly", "\x1A", "new\r\n"},
      {"FirstOfTwoMarks", "a\r\n\x1A" "b\r\n\x1A", "a\r\nnew\r\n"},
      {"MarkExactly128FromEnd", x70 + "\r\n\x1A" + j127, x70 + "\r\nnew\r\n"},
      {"MarkExactly128FromEndAfterOpenLine", x70 + "\x1A" + j127, x70 + "\r\nnew\r\n"},
      {"Mark129FromEndStays", x70 + "\r\n\x1A" + j128, x70 + "\r\n\x1A" + j128 + "\r\nnew\r\n"},
      {"LongFileEndingWithLineEnd", x70 + x70 + "\r\n", x70 + x70 + "\r\nnew\r\n"},
  };
}

class Appending : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Appending, CutsAtTheMarkAndStartsOnANewLine) {
  BoundFile bound(GetParam().before);
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenAppend(), 0);
  ASSERT_EQ(file.WriteLine("new"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Read("f"), GetParam().after);
}

// What the open did is undone by Abandon: the file keeps its old bytes, a cut mark included.
TEST_P(Appending, AbandonPutsBackTheOldBytes) {
  BoundFile bound(GetParam().before);
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenAppend(), 0);
  ASSERT_EQ(file.WriteLine(std::string(100000, 'w')), 0);  // big enough to reach the file
  file.Abandon();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(dir.Read("f"), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(Files, Appending, ::testing::ValuesIn(AppendCases()), ByName());

TEST(TextFile, ReplaceLeavesTheFileUntouchedUntilClose) {
  BoundFile bound("old\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenReplace(), 0);
  ASSERT_EQ(file.WriteLine(std::string(100000, 'n')), 0);
  EXPECT_EQ(dir.Read("f"), "old\r\n");
  const std::vector<std::string> during = dir.Entries();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0], "f");
  EXPECT_TRUE(IsTempNameFor(during[1], "f")) << during[1];
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Read("f"), std::string(100000, 'n') + "\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST(TextFile, AbandonedReplaceKeepsTheFileAndRemovesItsTemporary) {
  BoundFile bound("old\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(file.OpenReplace(), 0);
  ASSERT_EQ(file.WriteLine(std::string(100000, 'n')), 0);
  file.Abandon();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(dir.Read("f"), "old\r\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST(TextFile, ReplaceCreatesAMissingFile) {
  TempDir dir;
  TextFile file;
  file.Bind(dir / "f");
  ASSERT_EQ(file.OpenReplace(), 0);
  ASSERT_EQ(file.WriteLine("new"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
  EXPECT_EQ(dir.Read("f"), "new\r\n");
}

class ReplaceMode : public ::testing::TestWithParam<unsigned> {};

// Also bits that the umask (022 or so) would take away from a newly created file.
TEST_P(ReplaceMode, KeepsThePermissionBits) {
  BoundFile bound("old\r\n");
  auto& [dir, file] = bound;
  ASSERT_EQ(::chmod((dir / "f").c_str(), GetParam()), 0);
  const mode_t mask = ::umask(022);
  ASSERT_EQ(file.OpenReplace(), 0);
  ASSERT_EQ(file.WriteLine("new"), 0);
  ASSERT_EQ(file.Close(), 0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, GetParam());
  EXPECT_EQ(dir.Read("f"), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplaceMode, ::testing::Values(0640u, 0600u, 0666u, 0604u));

TEST(TextFile, ReplaceThroughSymbolicLinkChangesTheTargetAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  dir.Write("data/real", "old\r\n");
  std::filesystem::create_symlink("data/real", dir / "f");
  TextFile file;
  file.Bind(dir / "f");
  ASSERT_EQ(file.OpenReplace(), 0);
  ASSERT_EQ(file.WriteLine("new"), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "f"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "f"), "data/real");
  EXPECT_EQ(dir.Read("data/real"), "new\r\n");
  EXPECT_TRUE(TempFilesUnder(dir.path()).empty());
}

}  // namespace
}  // namespace tolvane
