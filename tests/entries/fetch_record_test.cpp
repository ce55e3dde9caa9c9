#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "support/faulty_fs.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

Record Person(std::string last, std::string first, std::string nick, std::string notes = "") {
  Record r{RecordKind::Person, std::vector<std::string>(19), std::move(notes)};
  for (std::size_t i = 3; i < r.fields.size(); ++i) r.fields[i] = "p" + std::to_string(i + 1);
  r.fields[0] = std::move(last);
  r.fields[1] = std::move(first);
  r.fields[2] = std::move(nick);
  return r;
}
Record Company(std::string name, std::string address, std::string notes = "") {
  Record r{RecordKind::Company, std::vector<std::string>(12), std::move(notes)};
  for (std::size_t i = 2; i < r.fields.size(); ++i) r.fields[i] = "c" + std::to_string(i + 1);
  r.fields[0] = std::move(name);
  r.fields[1] = std::move(address);
  return r;
}
Record Site(std::string name, std::string address = "docs/index", std::string notes = "") {
  return Record{RecordKind::Site, {std::move(name), std::move(address)}, std::move(notes)};
}

// The bytes of a contact file that holds `records`, as the program writes them.
std::string BytesOf(const std::vector<Record>& records) {
  testing::TempDir scratch;
  scratch.Write("info.dat", "");
  ContactFiles files(scratch.path());
  for (const Record& r : records) AppendRecord(files, r);
  return scratch.Read("info.dat");
}

void ExpectSameRecord(const std::optional<Record>& got, const Record& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, want.kind);
  EXPECT_EQ(got->fields, want.fields);
  EXPECT_EQ(got->notes, want.notes);
}

// A contact file with its index loaded, watched for descriptors left open.
struct Loaded {
  explicit Loaded(const std::string& bytes) : files(dir.path()), scoped(&fs) {
    dir.Write("info.dat", bytes);
    LoadIndex(files, index);
  }
  testing::TempDir dir;
  ContactFiles files;
  ContactIndex index;
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped;
};

const std::vector<Record> kStored = {
    Person("Smith", "John", "Jo", "first line\r\nsecond line"),
    Company("Acme", "first Acme"),
    Site("Manuals", "docs/index", "ends with a line end\r\n"),
    Record{RecordKind::Person, std::vector<std::string>(19), ""},
    Company("Acme", "second Acme", "x"),
    Site("  ", " ", "\r\n\r\nlast"),
    Person(" Jones ", "", " ", "!\xFE not a marker"),
};

TEST(FetchRecord, ViewAndEditReadWhatWasStored) {
  const std::string bytes = BytesOf(kStored);
  Loaded file(bytes);
  ASSERT_EQ(file.index.LabelCount(), kStored.size());
  for (std::size_t k = 1; k <= kStored.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    const std::optional<Record> view = FetchRecord(file.files, file.index, k);
    ExpectSameRecord(view, kStored[k - 1]);
    const std::optional<Record> edit = FetchRecord(file.files, file.index, k);
    ExpectSameRecord(edit, *view);
    EXPECT_FALSE(file.files.dat.IsOpen());
    EXPECT_TRUE(file.fs.openFds().empty());
  }
  EXPECT_EQ(file.dir.Read("info.dat"), bytes);
}

TEST(FetchRecord, EachOfEqualLabelsLeadsToItsOwnRecordInFileOrder) {
  Loaded file(BytesOf(kStored));
  std::vector<std::string> reached;
  for (int pos = 0; pos < static_cast<int>(file.index.list().Count()); ++pos) {
    if (file.index.list().Text(static_cast<std::size_t>(pos)) != "Acme") continue;
    const std::optional<Record> r = FetchRecord(file.files, file.index, file.index.FindOrdinal(pos));
    ASSERT_TRUE(r);
    reached.push_back(r->fields[1]);
  }
  ASSERT_EQ(reached.size(), 2u);
  EXPECT_EQ(reached[0], "first Acme");
  EXPECT_EQ(reached[1], "second Acme");
}

// Records the program never writes, read the way the load counts them.
struct OddCase {
  const char* name;
  std::string bytes;
  std::size_t k;
  char digit;  // the kind expected, 0 for no record shown
  std::string first;
  std::string notes;
};
void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

const std::string kShortPerson = "!\xFF" "1\r\nSmith\r\n!\xFF" "3\r\nManuals\r\ndocs\r\nnote\r\n";

const OddCase kOddRecords[] = {
    {"PersonCutShortByMarker", kShortPerson, 1, '1', "Smith", ""},
    {"RecordAfterShortPerson", kShortPerson, 2, '3', "Manuals", "note"},
    {"PersonTruncatedByEndOfFile", "!\xFF" "1\r\nSmith\r\nJohn", 1, '1', "Smith", ""},
    {"MarkerWithExtraCharacters", "!\xFF" "3 more\r\nManuals\r\ndocs\r\nn\r\n", 1, '3', "Manuals", "n"},
    // The marker line is the next record's, never the Company's name: the load lists it empty.
    {"CompanyWithNoNameBeforeMarker", "!\xFF" "2\r\n!\xFF" "3\r\nManuals\r\n", 1, '2', "", ""},
    {"SiteAfterCompanyWithNoName", "!\xFF" "2\r\n!\xFF" "3\r\nManuals\r\n", 2, '3', "Manuals", ""},
    {"UnknownKind", "!\xFF" "9\r\nSmith\r\n", 1, 0, "", ""},
    {"BareMarker", "!\xFF\r\n!\xFF" "3\r\nManuals\r\n", 1, 0, "", ""},
};

class OddRecord : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddRecord, FetchAgreesWithTheLoad) {
  const OddCase& c = GetParam();
  Loaded file(c.bytes);
  ASSERT_GE(file.index.LabelCount(), c.k);
  std::optional<Record> r;
  ASSERT_NO_THROW(r = FetchRecord(file.files, file.index, c.k));
  if (c.digit == 0) {
    EXPECT_FALSE(r.has_value());
  } else {
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(Kind(r->kind).digit, c.digit);
    EXPECT_EQ(r->fields.size(), Kind(r->kind).fields.size());
    EXPECT_EQ(r->fields[0], c.first);
    EXPECT_EQ(r->notes, c.notes);
  }
  EXPECT_TRUE(file.fs.openFds().empty());
  EXPECT_EQ(file.dir.Read("info.dat"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, OddRecord, ::testing::ValuesIn(kOddRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// The file the index was loaded from: record 3, "Charlie, Cole", is the one fetched.
std::vector<Record> Base() {
  return {Site("Alpha"), Company("Bravo", "b", "bravo notes"), Person("Charlie", "Cole", ""), Site("Delta")};
}

std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  const auto at = bytes.find(from);
  return at == std::string::npos ? "(not found: " + from + ")" : bytes.replace(at, from.size(), to);
}

struct ChangeCase {
  const char* name;
  std::function<std::string()> changed;  // info.dat after the load
  std::size_t k;
  std::optional<Record> fetched;  // nothing: the change must be noticed
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"RecordInsertedBefore", [] { auto r = Base(); r.insert(r.begin(), Site("Echo")); return BytesOf(r); }, 3, {}},
    {"RecordRemovedBefore", [] { auto r = Base(); r.erase(r.begin()); return BytesOf(r); }, 3, {}},
    {"LabelChanged", [] { auto r = Base(); r[2].fields[0] = "Charles"; return BytesOf(r); }, 3, {}},
    {"NickAdded", [] { auto r = Base(); r[2].fields[2] = "C"; return BytesOf(r); }, 3, {}},
    {"KindChangedToUnknown", [] { return Replaced(BytesOf(Base()), "!\xFF" "1", "!\xFF" "9"); }, 3, {}},
    {"MarkerTypedInNotesBefore", [] { return Replaced(BytesOf(Base()), "bravo notes", "!\xFF" "3"); }, 3, {}},
    {"TruncatedBeforeRecord", [] { return BytesOf({Base()[0], Base()[1]}); }, 3, {}},
    {"TruncatedInsideLabelLines", [] { auto b = BytesOf(Base()); return b.substr(0, b.find("Cole")); }, 3, {}},
    {"EndOfFileMarkBefore", [] { return Replaced(BytesOf(Base()), "!\xFF" "1", "\x1A!\xFF" "1"); }, 3, {}},
    {"Emptied", [] { return std::string(); }, 1, {}},
    // What leaves record k's label as it was goes unnoticed, and the file's values are shown.
    {"OtherFieldOfRecordChanged", [] { auto r = Base(); r[2].fields[3] = "Chuck"; return BytesOf(r); }, 3,
     [] { auto p = Base()[2]; p.fields[3] = "Chuck"; return p; }()},
    {"RecordAppendedAfter", [] { auto r = Base(); r.push_back(Site("Foxtrot")); return BytesOf(r); }, 3,
     Base()[2]},
    {"RecordAfterChanged", [] { auto r = Base(); r[3].fields[0] = "Dolly"; return BytesOf(r); }, 3, Base()[2]},
};

class FileChanged : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FileChanged, MismatchIsReportedAndNothingWritten) {
  const ChangeCase& c = GetParam();
  Loaded file(BytesOf(Base()));
  ASSERT_EQ(file.index.table().Label(3), "Charlie, Cole");
  const std::string bytes = c.changed();
  file.dir.Write("info.dat", bytes);

  if (c.fetched) {
    ExpectSameRecord(FetchRecord(file.files, file.index, c.k), *c.fetched);
  } else {
    EXPECT_THROW(FetchRecord(file.files, file.index, c.k), IndexMismatch);
  }
  EXPECT_EQ(file.dir.Read("info.dat"), bytes);
  EXPECT_EQ(file.dir.Entries(), (std::vector<std::string>{"info.dat"}));
  EXPECT_TRUE(file.fs.openFds().empty());
  EXPECT_FALSE(file.files.dat.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(AfterLoad, FileChanged, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FetchRecord, FailureAtEveryCallClosesTheFile) {
  const std::string bytes = BytesOf(Base());
  Loaded file(bytes);
  file.fs.ResetCounts();
  ASSERT_TRUE(FetchRecord(file.files, file.index, 3));
  const long calls = file.fs.calls();
  ASSERT_GE(calls, 3);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    file.fs.ResetCounts();
    file.fs.FailCall(n, EIO);
    try {
      FetchRecord(file.files, file.index, 3);
      ADD_FAILURE() << "the fetch did not fail";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), -EIO);
    }
    EXPECT_TRUE(file.fs.openFds().empty());
    EXPECT_FALSE(file.files.dat.IsOpen());
  }
  EXPECT_EQ(file.dir.Read("info.dat"), bytes);
}

}  // namespace
}  // namespace tolvane
