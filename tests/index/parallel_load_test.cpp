// The load's reading of info.dat by several threads (scan_labels.h) against a reading of the
// same file line by line, as the records are read everywhere else: the same labels in the same
// order for every file, however the file is cut into ranges and reads. And the label table
// that the load fills.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/checked_io.h"
#include "contacts/file_system.h"
#include "contacts/record_head.h"
#include "index/label_table.h"
#include "index/make_label.h"
#include "index/scan_labels.h"
#include "support/faulty_fs.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using Labels = std::vector<std::string>;

// The labels of the records of `path`, read line by line.
Labels ReadLineByLine(const std::string& path) {
  TextFile dat;
  dat.Bind(path);
  Check(dat.OpenRead());
  Labels labels;
  RecordHead head;
  std::string marker;
  bool found = false;
  Check(dat.SkipToMarkerLine(found));
  while (found) {
    marker.clear();
    Check(dat.TakeLine(&marker, 3, nullptr));
    ReadHead(dat, marker, head);
    labels.push_back(LabelOf(head));
    Check(dat.SkipToMarkerLine(found));
  }
  Check(dat.Close());
  return labels;
}

struct Scanned {
  int code = 0;
  Labels labels;
};
Scanned Scan(const std::string& path, const LoadOptions& options) {
  FileInfo info;
  const int fd = OpenPlainFile(path, O_RDONLY, 0, &info);
  EXPECT_GE(fd, 0);
  LabelTable table;
  Scanned out;
  out.code = ScanLabels(fd, info.size, table, options);
  Fs().Close(fd);
  for (std::size_t k = 1; k <= table.Count(); ++k) out.labels.emplace_back(table.Label(k));
  return out;
}

std::string Show(const LoadOptions& o) {
  return "threads " + std::to_string(o.threads) + ", ranges of " + std::to_string(o.rangeBytes) +
         ", reads of " + std::to_string(o.readBytes);
}

// One thread and several, ranges from one byte (a boundary between every two bytes) to the
// whole file, reads from one byte on.
std::vector<LoadOptions> AllOptions() {
  std::vector<LoadOptions> all;
  for (unsigned threads : {1u, 2u, 5u})
    for (std::size_t range : {1u, 2u, 3u, 7u, 64u, 0u})
      for (std::size_t read : {1u, 2u, 5u, 4096u, 1u << 20}) all.push_back({threads, range, read});
  return all;
}

void ExpectSameAsLineByLine(const std::string& bytes, const std::vector<LoadOptions>& options) {
  testing::TempDir dir;
  dir.Write("info.dat", bytes);
  const Labels expected = ReadLineByLine(dir / "info.dat");
  for (const LoadOptions& o : options) {
    const Scanned s = Scan(dir / "info.dat", o);
    ASSERT_EQ(s.code, 0) << Show(o);
    ASSERT_EQ(s.labels, expected) << Show(o);
  }
}

struct Fixture {
  const char* name;
  std::string bytes;
};
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

const std::string kLong(5000, 'a');
const std::string kPart(kLabelPartLimit, 'b');

const Fixture kFixtures[] = {
    {"Empty", ""},
    {"OnlyEndMark", "\x1A"},
    {"OneByte", "x"},
    {"BareMarkerAtEnd", "!\xFF"},
    {"PersonMarkerAtEnd", "!\xFF" "1"},
    {"CrLfRecords", "!\xFF" "1\r\nSmith\r\nJohn\r\nJo\r\nx\r\n!\xFF" "2\r\nAcme\r\n!\xFF" "3\r\nManuals\r\n"},
    {"BareLfIsNoLineEnd", "!\xFF" "2\nAcme\n!\xFF" "3\nManuals\n"},
    {"BareCrEndsLines", "!\xFF" "2\rAcme\r\r\n!\xFF" "3\rManuals"},
    {"LfAtFileStartThenMarker", "\n!\xFF" "3\rA\r"},
    {"CrLfLfBeforeMarker", "x\r\n\n!\xFF" "3\rA\r!\xFF" "3\rB"},
    {"CrCrLfBeforeMarker", "x\r\r\n!\xFF" "3\rA"},
    {"TextBeforeFirstRecord", "typed by hand\r\n!\r\n\xFF!\r\n!x\r\n!\xFF" "3\r\nA\r\n"},
    {"EndMarkInsideName", "!\xFF" "1\r\nSmi\x1Ath\r\nJohn\r\n"},
    {"EndMarkAfterBang", "!\xFF" "3\r\nA\r\n!\x1A\xFF" "3\r\nB\r\n"},
    {"EndMarkAfterMarker", "!\xFF" "3\r\nA\r\n!\xFF\x1A" "3\r\nB\r\n"},
    {"EndMarkBetweenRecords", "!\xFF" "3\r\nA\r\n\x1A!\xFF" "3\r\nB\r\n\x1A!\xFF" "3\r\nC\r\n"},
    {"EndMarkAfterCr", "!\xFF" "1\r\nSmith\r\x1A\nJohn\r\n"},
    {"FfInFieldText", "!\xFF" "3\r\nA\xFF!\xFF\r\n\xFF\xFF\r\n!\xFF\xFF" "3\r\nB\xFF\r\n"},
    {"MarkerWithMoreOnIt", "!\xFF" "1 and more\r\nSmith\r\nJohn\r\n\r\n!\xFF" "2\xFF!\xFF" "1\r\nAcme\r\n"},
    {"PersonCutShortByMarker", "!\xFF" "1\r\nSmith\r\n!\xFF" "1\r\nJones\r\nAnn\r\nA\r\n"},
    {"PersonCutShortByEnd", "!\xFF" "1\r\nSmith\r\nJo"},
    {"MarkerLineOnlyCr", "!\xFF\r\nSmith\r\n!\xFF" "3\r"},
    {"UnknownKinds", "!\xFF" "9\r\nSmith\r\n!\xFF" "0\r\nZed\r\n!\xFF\n\r\nA\r\n!\xFF" "3\r\nB\r\n"},
    {"LastLineOfOneBang", "!\xFF" "3\r\nA\r\n!"},
    {"BlankParts", "!\xFF" "1\r\n \r\n\r\n \r\n!\xFF" "2\r\n  \r\n"},
    {"NickOnly", "!\xFF" "1\r\n\r\n\r\nJo\r\n!\xFF" "1\r\n\r\nJohn\r\nJo\r\n"},
    {"LongLabelLines", "!\xFF" "1\r\n" + kLong + "\r\n" + kPart + "tail\r\n" + kPart + "c\r\n!\xFF" "3\r\n" +
                           kLong + "\r\n"},
    {"LongMarkerLine", "!\xFF" "1" + kLong + "\r\nSmith\r\nJohn\r\nJo\r\n!\xFF" "3\r\nA\r\n"},
    {"LongLineBeforeRecord", kLong + "\xFF!\xFF\r\n!\xFF" "2\r\nAcme"},
};

class SameAsLineByLine : public ::testing::TestWithParam<Fixture> {};

TEST_P(SameAsLineByLine, ForEveryCutOfTheFile) { ExpectSameAsLineByLine(GetParam().bytes, AllOptions()); }

INSTANTIATE_TEST_SUITE_P(Fixtures, SameAsLineByLine, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes made of the pieces the line rules turn on, now and then a long run or an end mark.
std::string RandomFile(std::mt19937& rng) {
  static const char* const kPieces[] = {"!\xFF", "!\xFF" "1", "!\xFF" "2", "!\xFF" "3", "!\xFF" "9",
                                        "\r\n", "\r\n", "\r", "\n", "!", "\xFF", "1", "Smith",
                                        "John", "Jo", " ", "Acme"};
  constexpr std::size_t kCount = std::size(kPieces);
  std::string out;
  const std::size_t pieces = rng() % 300;
  for (std::size_t i = 0; i < pieces; ++i) {
    const unsigned roll = rng() % 1000;
    if (roll < 3) out += '\x1A';
    else if (roll < 6) out += std::string(kLabelPartLimit - 8 + rng() % 300, static_cast<char>('a' + rng() % 3));
    else out += kPieces[rng() % kCount];
  }
  return out;
}

TEST(ScanLabels, RandomFilesGiveTheLabelsOfReadingLineByLine) {
  std::mt19937 rng(20240612);
  const std::vector<LoadOptions> all = AllOptions();
  for (int file = 0; file < 200; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    const std::string bytes = RandomFile(rng);
    std::vector<LoadOptions> some;
    for (int i = 0; i < 6; ++i) some.push_back(all[rng() % all.size()]);
    some.push_back({3, 1, 3});
    ExpectSameAsLineByLine(bytes, some);
    if (HasFailure()) return;
  }
}

// Records of every kind, each a few dozen bytes.
std::string ManyRecords(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string s = std::to_string(i);
    switch (i % 3) {
      case 0: out += "!\xFF" "1\r\nLast" + s + "\r\nFirst\r\nNick\r\nnotes\r\n"; break;
      case 1: out += "!\xFF" "2\r\nCompany " + s + "\r\n\r\n"; break;
      case 2: out += "!\xFF" "3\r\nSite " + s + "\r\naddress\r\n"; break;
    }
  }
  return out;
}

TEST(ScanLabels, LargeFileOnEveryCoreAsOnOne) {
  testing::TempDir dir;
  dir.Write("info.dat", ManyRecords(100000));  // several ranges of the default size
  const Labels expected = ReadLineByLine(dir / "info.dat");
  ASSERT_EQ(expected.size(), 100000u);
  for (const LoadOptions& o : {LoadOptions{}, LoadOptions{1}, LoadOptions{2, 1 << 20, 4096}}) {
    const Scanned s = Scan(dir / "info.dat", o);
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.labels, expected) << Show(o);
  }
}

// A read that fails ends the scan with its error, and what is kept is the records in front
// of the failure, whichever of the threads met it.
TEST(ScanLabels, AFailedReadKeepsOnlyRecordsInFrontOfIt) {
  testing::TempDir dir;
  dir.Write("info.dat", ManyRecords(3000));
  const std::string path = dir / "info.dat";
  const Labels all = ReadLineByLine(path);
  const LoadOptions options{4, 7000, 3000};
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  const long opening = [&] {
    FileInfo info;
    Fs().Close(OpenPlainFile(path, O_RDONLY, 0, &info));
    return fs.calls();
  }();
  fs.ResetCounts();
  ASSERT_EQ(Scan(path, options).labels, all);
  const long calls = fs.calls() - opening - 1;  // the reads, between the opening and the close
  ASSERT_GT(calls, 20);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " fails");
    fs.ResetCounts();
    fs.FailCall(opening + n, EIO);
    const Scanned s = Scan(path, options);
    ASSERT_EQ(fs.failedCall(), "ReadAt");
    EXPECT_EQ(s.code, -EIO);
    ASSERT_LE(s.labels.size(), all.size());
    EXPECT_EQ(s.labels, Labels(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(s.labels.size())));
  }
}

TEST(LabelTable, EditsKeepEveryOtherLabelInPlace) {
  LabelTable table;
  const std::string huge(200 * 1024, 'h');  // larger than a block
  for (int i = 0; i < 5000; ++i) table.Append("label " + std::to_string(i));
  const std::string_view first = table.Label(1);
  table.Replace(2, huge);
  table.Append(huge + "!");
  table.Remove(3);  // "label 2"
  table.Replace(1, "");
  EXPECT_EQ(first, "label 0");  // the bytes of a replaced label stay until the table is cleared
  ASSERT_EQ(table.Count(), 5000u);
  EXPECT_EQ(table.Label(1), "");
  EXPECT_EQ(table.Label(2), huge);
  EXPECT_EQ(table.Label(3), "label 3");
  EXPECT_EQ(table.Label(4999), "label 4999");
  EXPECT_EQ(table.Label(5000), huge + "!");
  EXPECT_EQ(table.Label(5001), "");
  EXPECT_EQ(table.Label(0), "");
  EXPECT_EQ(table.FindOrdinal("label 3"), 3u);
  EXPECT_EQ(table.FindOrdinal("label 2"), 0u);
  EXPECT_EQ(table.FindOrdinal(""), 1u);
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Label(1), "");
  table.Append("again");
  EXPECT_EQ(table.Label(1), "again");
}

}  // namespace
}  // namespace tolvane
