#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/read_record.h"
#include "index/load_index.h"
#include "support/faulty_fs.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using Labels = std::vector<std::string>;

// Lines as the program writes them, each followed by CR LF.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

// Whole records: marker line, every fixed field, one notes line.
std::string PersonRecord(std::string_view last, std::string_view first, std::string_view nick,
                         std::string_view notes = "") {
  std::string out = Lines({"!\xFF" "1", last, first, nick});
  for (int i = 4; i <= 19; ++i) out += Lines({"field " + std::to_string(i)});
  return out + Lines({notes});
}
std::string CompanyRecord(std::string_view name, std::string_view notes = "") {
  std::string out = Lines({"!\xFF" "2", name});
  for (int i = 2; i <= 12; ++i) out += Lines({"field " + std::to_string(i)});
  return out + Lines({notes});
}
std::string SiteRecord(std::string_view name, std::string_view notes = "") {
  return Lines({"!\xFF" "3", name, "address", notes});
}

// What the index holds: the table in file order and the list from top to bottom.
struct Held {
  Labels table, list;
};
Held HeldBy(const ContactIndex& index) {
  Held held;
  for (std::size_t k = 1; k <= index.LabelCount(); ++k) held.table.emplace_back(index.table().Label(k));
  for (std::size_t pos = 0; pos < index.list().Count(); ++pos) held.list.emplace_back(index.list().Text(pos));
  return held;
}
Labels TableOf(const ContactIndex& index) { return HeldBy(index).table; }

// The list the load leaves is the one that adding the table's labels one at a time gives.
void ExpectListAsIfAddedOneByOne(const ContactIndex& index) {
  ContactIndex added;
  for (const std::string& label : TableOf(index)) added.Added(label);
  ASSERT_EQ(index.list().Count(), added.list().Count());
  for (std::size_t pos = 0; pos < added.list().Count(); ++pos)
    ASSERT_EQ(index.list().OrdinalAt(pos), added.list().OrdinalAt(pos)) << "entry " << pos;
}

// Every record the load counted can be located, and none after them.
void ExpectLocateReachesEveryRecord(ContactFiles& files, std::size_t count) {
  for (std::size_t k = 1; k <= count; ++k) {
    ASSERT_NO_THROW(LocateRecord(files, k)) << "record " << k;
    ASSERT_EQ(files.dat.Close(), 0);
  }
  EXPECT_THROW(LocateRecord(files, count + 1), IndexMismatch);
}

struct LoadCase {
  const char* name;
  std::string bytes;
  Labels labels;  // table entries 1 to LabelCount
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

Labels ManySites(std::size_t n) {
  Labels out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back("Site " + std::to_string(n + 1 - i));
  return out;
}
std::string BytesOfSites(const Labels& names) {
  std::string out;
  for (const std::string& name : names) out += SiteRecord(name);
  return out;
}

const LoadCase kLoadCases[] = {
    {"SmithAcmeManuals",
     PersonRecord("Smith", "John", "Jo") + CompanyRecord("Acme") +
         Lines({"!\xFF" "3", "Manuals", "docs/index", "first line", "second line"}),
     {"Smith, John  (Jo)", "Acme", "Manuals"}},
    {"ZeroBytes", "", {}},
    {"OnlyPreamble", Lines({"no record here", "!"}), {}},
    {"PreambleDropped", Lines({"typed by hand", "!", "!x", "\xFF!", "Smith"}) + SiteRecord("A"), {"A"}},
    {"MarkerWithExtraCharacters",
     Lines({"!\xFF" "1 and more", "Smith", "John", "", "!\xFF" "2\xFF!\xFF" "1", "Acme"}),
     {"Smith, John", "Acme"}},
    {"PersonMarkerIsLastLine", SiteRecord("A") + Lines({"!\xFF" "1"}), {"A", ""}},
    {"PersonMarkerWithoutLineEnd", SiteRecord("A") + "!\xFF" "1", {"A", ""}},
    {"EqualAndCaseDifferingLabels", CompanyRecord("Acme") + SiteRecord("acme") + CompanyRecord("Acme"),
     {"Acme", "acme", "Acme"}},
    {"BlankParts", PersonRecord(" ", "", " ") + CompanyRecord("  "), {"   ( )", "  "}},
    {"MarkerAmongNotes", SiteRecord("A", "!\xFF" "3 typed in the notes") + Lines({"B"}), {"A", "B"}},
    {"CarriageReturnAlone", "!\xFF" "2\rAcme\r\r\n!\xFF" "3\rManuals", {"Acme", "Manuals"}},
    {"LineFeedAloneIsNoLineEnd", "!\xFF" "2\nAcme\n!\xFF" "3\nManuals\n", {""}},
    {"EndOfFileMarkHidesLaterRecords", SiteRecord("A") + "\x1A" + SiteRecord("B"), {"A"}},
    {"EndOfFileMarkInsideName", Lines({"!\xFF" "1", "Smi\x1Ath", "John"}), {"Smi"}},
    {"PastTwoThousand", BytesOfSites(ManySites(2500)), ManySites(2500)},
};

// Records cut short: a marker line among the label lines ends the record there.
const LoadCase kShortRecords[] = {
    {"PersonEndsAfterLastName", Lines({"!\xFF" "1", "Smith"}) + CompanyRecord("Acme"), {"Smith", "Acme"}},
    {"PersonEndsAfterFirstName", Lines({"!\xFF" "1", "Smith", "John"}) + CompanyRecord("Acme"),
     {"Smith, John", "Acme"}},
    {"PersonWithNoLabelLines", Lines({"!\xFF" "1"}) + SiteRecord("Manuals"), {"", "Manuals"}},
    {"CompanyWithNoName", Lines({"!\xFF" "2"}) + PersonRecord("Smith", "John", "Jo"),
     {"", "Smith, John  (Jo)"}},
    {"SiteWithNoName", Lines({"!\xFF" "3", "!\xFF" "3", "B"}), {"", "B"}},
    {"NameLineIsAMarker", Lines({"!\xFF" "1", "Smith", "!\xFF" "1", "Jones", "Ann", "A"}),
     {"Smith", "Jones, Ann  (A)"}},
    {"FileEndsInsideLabelLines", Lines({"!\xFF" "1", "Smith"}) + "John", {"Smith, John"}},
    {"FileEndsAfterMarker", Lines({"!\xFF" "2"}), {""}},
};

// Markers of no known kind count as records with the empty label and read no line as a name.
const LoadCase kUnknownKinds[] = {
    {"UnknownDigit", Lines({"!\xFF" "9", "Smith", "John", "Jo"}), {""}},
    {"UnknownDigitAfterRecord", SiteRecord("A") + Lines({"!\xFF" "0", "Zed"}), {"A", ""}},
    {"BareMarker", Lines({"!\xFF", "Smith"}) + SiteRecord("B"), {"", "B"}},
    {"BareMarkerAtEnd", SiteRecord("A") + "!\xFF", {"A", ""}},
    {"UnknownBetweenKnown", PersonRecord("Smith", "", "") + Lines({"!\xFF" "x"}) + CompanyRecord("Acme"),
     {"Smith", "", "Acme"}},
};

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, TableListAndLocateAgree) {
  const LoadCase& c = GetParam();
  testing::TempDir dir;
  dir.Write("info.dat", c.bytes);
  ContactFiles files(dir.path());
  ContactIndex index;
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);

  LoadIndex(files, index);
  EXPECT_EQ(index.LabelCount(), c.labels.size());
  EXPECT_EQ(TableOf(index), c.labels);
  ExpectListAsIfAddedOneByOne(index);
  EXPECT_FALSE(files.dat.IsOpen());
  EXPECT_TRUE(fs.openFds().empty());
  EXPECT_EQ(dir.Read("info.dat"), c.bytes);

  ExpectLocateReachesEveryRecord(files, index.LabelCount());
  EXPECT_TRUE(fs.openFds().empty());
}

auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Files, Load, ::testing::ValuesIn(kLoadCases), CaseName);
INSTANTIATE_TEST_SUITE_P(ShortRecords, Load, ::testing::ValuesIn(kShortRecords), CaseName);
INSTANTIATE_TEST_SUITE_P(UnknownKinds, Load, ::testing::ValuesIn(kUnknownKinds), CaseName);

TEST(LoadIndex, ExampleGivesSortedListAndTableInFileOrder) {
  testing::TempDir dir;
  dir.Write("info.dat", kLoadCases[0].bytes);
  ContactFiles files(dir.path());
  ContactIndex index;
  LoadIndex(files, index);
  ASSERT_EQ(index.LabelCount(), 3u);
  EXPECT_EQ(index.table().Label(1), "Smith, John  (Jo)");
  EXPECT_EQ(index.table().Label(2), "Acme");
  EXPECT_EQ(index.table().Label(3), "Manuals");
  EXPECT_EQ(index.table().Label(4), "");
  EXPECT_EQ(HeldBy(index).list, (Labels{"Acme", "Manuals", "Smith, John  (Jo)"}));
}

TEST(LoadIndex, MissingFileIsCreatedEmpty) {
  testing::TempDir dir;
  ContactFiles files(dir.path());
  ContactIndex index;
  index.Added("left from before");
  LoadIndex(files, index);
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_EQ(index.list().Count(), 0u);
  EXPECT_EQ(dir.Entries(), (Labels{"info.dat"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "info.dat"));
  EXPECT_EQ(std::filesystem::file_size(dir / "info.dat"), 0u);
  EXPECT_FALSE(files.dat.IsOpen());
}

// The load's error, or a failure of the test when there is none.
FileError LoadError(ContactFiles& files, ContactIndex& index, const LoadOptions& options = {}) {
  try {
    LoadIndex(files, index, options);
  } catch (const FileError& e) {
    return e;
  }
  ADD_FAILURE() << "the load did not fail";
  return FileError(0);
}

TEST(LoadIndex, DirectoryNamedInfoDatFailsWithoutLoading) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "info.dat");
  ContactFiles files(dir.path());
  ContactIndex index;
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  const FileError e = LoadError(files, index);
  EXPECT_EQ(e.code(), -EISDIR);  // the system's own error, not the handle's 104
  EXPECT_EQ(e.UserText(), "I/O error " + std::to_string(EISDIR) + ".");
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "info.dat"));
  EXPECT_EQ(dir.Entries(), (Labels{"info.dat"}));
  EXPECT_TRUE(fs.openFds().empty());
}

// The call number of the nth call named `name` in a run's log (1-based), 0 if there is none.
long CallNumber(const std::vector<std::string>& log, std::string_view name, int nth) {
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i] == name && --nth == 0) return static_cast<long>(i + 1);
  return 0;
}

struct OpenFailure {
  const char* name;
  bool fileExists;
  int nthOpen;  // which open of the load fails
  int err;
  const char* message;
  Labels entries;  // the folder afterwards
};
void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

const OpenFailure kOpenFailures[] = {
    {"ExistingFileTooManyOpen", true, 2, EMFILE, "Too many open files.", {"info.dat"}},
    {"MissingFileOpenDenied", false, 2, EACCES, "File access denied.", {}},
    {"MissingFileCannotBeCreated", false, 3, EROFS, "File access denied.", {}},
    {"MissingFileDiskFull", false, 3, ENOSPC, "Disk full.", {}},
    {"CreatedFileCannotBeReopened", false, 4, EMFILE, "Too many open files.", {"info.dat"}},
};

class OpenFails : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFails, ReportsTheOpensOwnError) {
  const OpenFailure& c = GetParam();
  const std::string bytes = SiteRecord("Manuals");
  testing::TempDir dir;
  ContactFiles files(dir.path());
  ContactIndex index;
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  {  // a clean run over the same folder shows which call is the open to fail
    testing::TempDir probe;
    if (c.fileExists) probe.Write("info.dat", bytes);
    ContactFiles probeFiles(probe.path());
    LoadIndex(probeFiles, index);
  }
  const long call = CallNumber(fs.log(), "Open", c.nthOpen);
  ASSERT_GT(call, 0);
  if (c.fileExists) dir.Write("info.dat", bytes);
  fs.ResetCounts();
  fs.FailCall(call, c.err);

  const FileError e = LoadError(files, index);
  EXPECT_TRUE(fs.failed());
  EXPECT_EQ(e.code(), -c.err);
  EXPECT_EQ(e.UserText(), c.message);
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_EQ(dir.Entries(), c.entries);
  if (!c.entries.empty()) {
    EXPECT_EQ(dir.Read("info.dat"), c.fileExists ? bytes : "");
  }
  EXPECT_TRUE(fs.openFds().empty());
  EXPECT_FALSE(files.dat.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Opens, OpenFails, ::testing::ValuesIn(kOpenFailures), CaseName);

TEST(LoadIndex, FileWithoutReadPermission) {
  testing::TempDir dir;
  const std::string bytes = SiteRecord("Manuals");
  dir.Write("info.dat", bytes);
  ContactFiles files(dir.path());
  ContactIndex index;
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  if (geteuid() != 0) {
    std::filesystem::permissions(dir / "info.dat", std::filesystem::perms::none);
  } else {
    fs.FailOpenOf("info.dat", EACCES);  // root reads anything: the open is refused instead
  }
  const FileError e = LoadError(files, index);
  EXPECT_EQ(e.code(), -EACCES);
  EXPECT_EQ(e.UserText(), "File access denied.");
  EXPECT_EQ(index.LabelCount(), 0u);
  EXPECT_EQ(dir.Entries(), (Labels{"info.dat"}));
  std::filesystem::permissions(dir / "info.dat", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(dir.Read("info.dat"), bytes);
  EXPECT_TRUE(fs.openFds().empty());
}

// Counts the bytes that reads hand back, to tell how much of the file a load saw.
class CountingFileSystem final : public testing::FaultyFileSystem {
 public:
  long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    const long r = FaultyFileSystem::ReadAt(fd, buf, n, offset);
    if (r > 0) bytesRead += static_cast<std::size_t>(r);
    return r;
  }
  std::size_t bytesRead = 0;
};

// How many records of `seen`, a leading part of a file, have had all their label lines
// read: only lines whose CR is in `seen` are complete.
std::size_t RecordsWithLabelsRead(std::string_view seen) {
  std::size_t count = 0, wanted = 0;
  for (std::size_t start = 0, cr; (cr = seen.find('\r', start)) != std::string_view::npos; start = cr + 1) {
    std::string_view line = seen.substr(start, cr - start);
    if (start > 0 && line.starts_with('\n')) line.remove_prefix(1);
    if (line.starts_with("!\xFF")) {
      if (wanted > 0) ++count;  // the record before ends here, short
      const char digit = line.size() > 2 ? line[2] : 0;
      wanted = digit == '1' ? 3 : (digit == '2' || digit == '3') ? 1 : 0;
      if (wanted == 0) ++count;
    } else if (wanted > 0 && --wanted == 0) {
      ++count;
    }
  }
  return count;
}

// A file of many reads' worth, in which the first read (256 KiB) ends `into` bytes into a
// Person record "Smith", "John", "Jo"; records of every sort follow.
std::string LargeFile(std::size_t into) {
  constexpr std::size_t kFirstRead = 256 * 1024;
  const std::string person = PersonRecord("Smith", "John", "Jo");
  const std::size_t padHead = SiteRecord("Pad", "").size() - 2;
  std::string out = SiteRecord("Pad", std::string(kFirstRead - into - padHead - 2, 'p')) + person;
  const std::string notes(180, 'n');
  for (int i = 0; out.size() < 5 * kFirstRead; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: out += PersonRecord("Last" + n, i % 4 ? "First" : "", "Nick", notes); break;
      case 1: out += CompanyRecord("Company " + n, notes); break;
      case 2: out += SiteRecord("Site " + n, notes); break;
      case 3: out += Lines({"!\xFF" "1", "Short " + n}); break;
      case 4: out += Lines({"!\xFF" "7", "Unknown " + n, notes}); break;
      case 5: out += Lines({"!\xFF", notes}); break;
    }
  }
  return out;
}

TEST(LoadIndex, FailureAtEveryCallKeepsRecordsReadBeforeIt) {
  // The first read ends inside "John" (the record does not count yet), and just after the CR
  // of "Jo" (it counts). One thread reads the file from its start, so what it has read is a
  // leading part of the file.
  const LoadOptions oneThread{.threads = 1, .readBytes = 256 * 1024};
  for (const std::size_t into : {14u, 21u}) {
    SCOPED_TRACE("first read ends " + std::to_string(into) + " bytes into the Person");
    const std::string bytes = LargeFile(into);
    testing::TempDir dir;
    dir.Write("info.dat", bytes);
    ContactFiles files(dir.path());
    CountingFileSystem fs;
    testing::ScopedFileSystem scoped(&fs);

    ContactIndex whole;
    LoadIndex(files, whole, oneThread);
    const long calls = fs.calls();
    ASSERT_GE(CallNumber(fs.log(), "ReadAt", 4), 1) << "the file should take several reads";
    const Labels all = TableOf(whole);

    // Before info.dat is opened the load takes the lock, looks for a note and for temporary
    // files; after it is closed, it lets go of the lock. A failure there never stops the load.
    const long opened = CallNumber(fs.log(), "Open", 2);
    ASSERT_GT(opened, 1);
    ASSERT_EQ(fs.log().back(), "Close");
    for (long n : {1L, opened - 1, calls}) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails, outside the reading");
      fs.ResetCounts();
      fs.FailCall(n, EIO);
      ContactIndex index;
      EXPECT_NO_THROW(LoadIndex(files, index, oneThread));
      EXPECT_TRUE(fs.failed());
      EXPECT_EQ(TableOf(index), all);
      EXPECT_TRUE(fs.openFds().empty());
    }

    std::size_t before = 0;
    for (long n = opened; n < calls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails");
      fs.ResetCounts();
      fs.bytesRead = 0;
      fs.FailCall(n, EIO);
      ContactIndex index;
      const FileError e = LoadError(files, index, oneThread);
      EXPECT_EQ(e.code(), -EIO);
      EXPECT_EQ(e.UserText(), "I/O error " + std::to_string(EIO) + ".");
      EXPECT_TRUE(fs.openFds().empty());
      EXPECT_FALSE(files.dat.IsOpen());

      const std::size_t kept = std::min(index.LabelCount(), all.size());
      const std::string_view seen = std::string_view(bytes).substr(0, fs.bytesRead);
      const std::size_t expected = seen.size() == bytes.size() ? all.size() : RecordsWithLabelsRead(seen);
      EXPECT_EQ(index.LabelCount(), expected) << fs.failedCall() << " after " << seen.size() << " bytes";
      EXPECT_GE(kept, before);
      before = kept;
      EXPECT_EQ(TableOf(index), Labels(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept)));
      ExpectListAsIfAddedOneByOne(index);
    }
    EXPECT_EQ(before, all.size());  // the last call, the close, fails after every record
    EXPECT_EQ(dir.Read("info.dat"), bytes);
  }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// A last line of a single byte, with no line end, holds no marker line: every reader stops
// there, within the bytes it has read.
TEST(LoadIndexShortLastLine, OneByteAtTheEndIsReadSafely) {
  const std::string site = "!\xFF" "3\r\nManuals\r\ndocs/index\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t records;
  };
  const Case cases[] = {
      {"OneByte", "x", 0},
      {"CrAlone", "\r", 0},
      {"AfterARecord", site + "x", 1},
      {"BeforeTheEndMark", site + "x\x1A!\xFF" "3\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("info.dat", c.bytes);
    ContactFiles files(dir.path());
    ContactIndex index;
    LoadIndex(files, index);
    EXPECT_EQ(index.LabelCount(), c.records);
    if (c.records) {
      EXPECT_EQ(LocateRecord(files, 1), "3");
      files.dat.Abandon();
    }
    EXPECT_THROW(LocateRecord(files, c.records + 1), IndexMismatch);
  }
}

}  // namespace
}  // namespace tolvane
