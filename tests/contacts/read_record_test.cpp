/*
 * Checks reading single records out of info.dat by their number, mostly from files written byte
 * for byte by the tests. Fetch runs the whole sequence of locating, reading fields, reading notes
 * and closing on one ContactFiles, whose open file carries the position from step to step. Tables
 * of cases cover whole, cut short and oddly marked records, and numbers beyond the last one.
 * Further tests send notes through AppendRecord and back, and make the system calls fail one at a
 * time to see that the error comes out and no file stays open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/read_record.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists
using Values = std::vector<std::string>;

// What one fetch yields. The defaulted comparison covers all three members, so a test that expects
// no fields or notes fails if some are read.
struct Fetched {
  std::string digit;
  Values fields;
  std::string notes;
  bool operator==(const Fetched&) const = default;
};

// GoogleTest prints the value with this when a comparison fails; the quotes make blanks and empty
// strings visible.
std::ostream& operator<<(std::ostream& os, const Fetched& f) {
  os << "digit '" << f.digit << "', notes '" << f.notes << "', fields";
  for (const std::string& v : f.fields) os << " '" << v << "'";
  return os;
}

// LocateRecord, then for a known kind ReadFixedFields and ReadNotes, then the close with its
// failure test: the order in which the commands use them.
Fetched Fetch(ContactFiles& files, std::size_t k) {
  Fetched got;
  // LocateRecord leaves the file open just after the marker line, and the two reads below take no
  // record number: they go on from there, so their order matters.
  got.digit = LocateRecord(files, k);
  EXPECT_TRUE(files.dat.IsOpen());
  // With another digit, or none, the number of fields is unknown, so nothing more is read and both
  // stay empty; the file is still closed below.
  if (got.digit == "1" || got.digit == "2" || got.digit == "3") {
    got.fields = ReadFixedFields(files, got.digit[0]);
    got.notes = ReadNotes(files);
  }
  Check(files.dat.Close());
  return got;
}

// One file's contents and the record to fetch from it; k counts from 1.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::size_t k;
  Fetched want;
};

// Missing lines are expected as empty strings, up to the number of fields of the kind: a Site with
// the single line "only" gives {"only", ""}, and a bare Company marker gives twelve empty fields.
// In MarkerTypedInNotesCountsAsRecord the typed marker is record 2, so the site after it is
// fetched as record 3.
std::vector<ReadCase> ReadCases() {
  const Record smith = SmithPerson(), acme = AcmeCompany(),
               manuals = ManualsSite();
  // The literals below are split after \xFF because a hex escape takes in every hex digit that
  // follows: "\xFF3" would be one escape out of range, not the byte FF and the digit 3.
  const std::string three = RecordBytes(smith) + RecordBytes(acme) + RecordBytes(manuals);
  const Fetched manualsFetched{"3", manuals.fields, manuals.notes};
  return {
      {"FirstOfThree", three, 1, {"1", smith.fields, "met at\r\nthe fair"}},
      {"MiddleWithNotesAAndEmpty", three, 2, {"2", acme.fields, "a\r\n"}},
      {"LastOfThree", three, 3, manualsFetched},
      {"LastRecordNotesX", Lines({"!\xFF" "3", "n", "a", "x"}), 1, {"3", {"n", "a"}, "x"}},
      {"LastRecordEmptyNotesLine", Lines({"!\xFF" "3", "n", "a", ""}), 1, {"3", {"n", "a"}, ""}},
      {"NoNotesLine", Lines({"!\xFF" "3", "n", "a"}), 1, {"3", {"n", "a"}, ""}},
      {"TruncatedRecord", Lines({"!\xFF" "3", "only"}), 1, {"3", {"only", ""}, ""}},
      {"TruncatedPersonWithoutLineEnd", "!\xFF" "1\r\nSmith", 1,
       {"1", MakeRecord(RecordKind::Person, {"Smith"}).fields, ""}},
      {"MarkerOnlyAtEnd", RecordBytes(manuals) + "!\xFF" "2", 2, {"2", Values(12), ""}},
      {"BlanksKept", Lines({"!\xFF" "3", "  ", " a ", " "}), 1, {"3", {"  ", " a "}, " "}},
      {"MarkerWithoutKindDigit",
       Lines({"!\xFF" "3", "a", "b", "n", "!\xFF"}) + RecordBytes(manuals), 2, {"", {}, ""}},
      {"MarkerWithExtraCharacters", Lines({"!\xFF" "3 extra", "a", "b", "n"}), 1,
       {"3", {"a", "b"}, "n"}},
      {"UnknownKindDigit", Lines({"!\xFF" "9", "a"}) + RecordBytes(manuals), 1, {"9", {}, ""}},
      {"NextRecordIsBareMarkerAtEnd", Lines({"!\xFF" "3", "a", "b", "n1", "n2", "!\xFF" "2"}), 1,
       {"3", {"a", "b"}, "n1\r\nn2"}},
      {"NextRecordIsBareMarkerWithoutLineEnd", Lines({"!\xFF" "3", "a", "b", "n1"}) + "!\xFF", 1,
       {"3", {"a", "b"}, "n1"}},
      {"PreambleBelongsToNoRecord", Lines({"junk", "!x", "!"}) + RecordBytes(manuals), 1,
       manualsFetched},
      {"MarkerTypedInNotesEndsThem", Lines({"!\xFF" "3", "a", "b", "n1", "!\xFF" "typed", "n3"}) +
       RecordBytes(manuals), 1, {"3", {"a", "b"}, "n1"}},
      {"MarkerTypedInNotesCountsAsRecord", Lines({"!\xFF" "3", "a", "b", "n1", "!\xFF" "typed"}) +
       RecordBytes(manuals), 3, manualsFetched},
      {"BangThenOtherByteStaysInNotes", Lines({"!\xFF" "3", "a", "b", "n1", "!\xFE", "!"}), 1,
       {"3", {"a", "b"}, "n1\r\n!\xFE\r\n!"}},
      {"EndMarkEndsLastRecord", RecordBytes(manuals) + "\x1A" + RecordBytes(smith), 1,
       manualsFetched},
      // A marker line always starts a record: a record cut short by one has empty fields
      // where its lines are missing, and never the next record's lines.
      {"PersonCutShortByAMarker", Lines({"!\xFF" "1", "Smith", "John"}) + RecordBytes(manuals), 1,
       {"1", MakeRecord(RecordKind::Person, {"Smith", "John"}).fields, ""}},
      {"PersonCutShortByAMarkerIsFollowedByItsNext", Lines({"!\xFF" "1", "Smith"}) + RecordBytes(manuals),
       2, manualsFetched},
      {"SiteCutShortAtItsFirstField", Lines({"!\xFF" "3"}) + RecordBytes(smith), 1, {"3", {"", ""}, ""}},
      {"SiteWithFieldsButNoNotesBeforeAMarker", Lines({"!\xFF" "3", "n", "a"}) + RecordBytes(smith), 1,
       {"3", {"n", "a"}, ""}},
  };
}

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, FetchesRecordK) {
  TempDir dir;
  dir.Write("info.dat", GetParam().bytes);
  ContactFiles files(dir.path());
  EXPECT_EQ(Fetch(files, GetParam().k), GetParam().want);
  // Reading must leave the file's bytes as they were.
  EXPECT_EQ(dir.Read("info.dat"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, Read, ::testing::ValuesIn(ReadCases()), ByName());

// A file and a record number just past its last one, so that counting one record too many shows
// up.
struct BeyondCase {
  const char* name;
  std::string bytes;
  std::size_t k;
};

// In EndMarkHidesRecord the byte 1A ends the data, so the second copy of the record does not count
// and 2 is already beyond the end.
std::vector<BeyondCase> BeyondCases() {
  const std::string smith = RecordBytes(SmithPerson());
  return {
      {"EmptyFile", "", 1},
      {"OneRecord", smith, 2},
      {"ThreeRecords", smith + smith + smith, 4},
      {"PreambleOnly", Lines({"junk", "!x"}), 1},
      {"EndMarkHidesRecord", smith + "\x1A" + smith, 2},
  };
}

class Beyond : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(Beyond, LocateRecordBeyondTheLastThrowsIndexMismatchAndCloses) {
  TempDir dir;
  dir.Write("info.dat", GetParam().bytes);
  ContactFiles files(dir.path());
  // With 0 as its first argument the helper makes no call fail; it is used here for its list of
  // descriptors left open. EXPECT_THROW sits inside the lambda and catches the exception there.
  const FaultRun run = RunFailingCall(0, 0, [&] {
    EXPECT_THROW(LocateRecord(files, GetParam().k), IndexMismatch);
  });
  EXPECT_FALSE(files.dat.IsOpen());
  EXPECT_TRUE(run.openFds.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, Beyond, ::testing::ValuesIn(BeyondCases()), ByName());

// Notes as a memo holds them come back as they were written.
class NotesRoundTrip : public ::testing::TestWithParam<std::string> {};

// The notes are read back with another record behind them, so they must stop at its marker, and
// fetching record 2 shows that they did not shift what follows. The blanks in " name" and "addr "
// must survive too.
TEST_P(NotesRoundTrip, ReadNotesGivesBackWhatAppendRecordWrote) {
  TempDir dir;
  dir.Write("info.dat", "");
  ContactFiles files(dir.path());
  const Record written{RecordKind::Site, {" name", "addr "}, GetParam()};
  AppendRecord(files, written);
  AppendRecord(files, ManualsSite());
  EXPECT_EQ(Fetch(files, 1), (Fetched{"3", written.fields, written.notes}));
  const Record after = ManualsSite();
  EXPECT_EQ(Fetch(files, 2), (Fetched{"3", after.fields, after.notes}));
}

// Among the values, "a\r\n" ends in an empty line that must not be lost, "a\nb" has an LF that is
// not a line end, and "!x\r\n!" has lines that start like a marker without being one.
INSTANTIATE_TEST_SUITE_P(Memos, NotesRoundTrip,
                         ::testing::Values("", "x", "a\r\n", "a\r\nb\r\nc", "\r\n\r\n", "a\nb",
                                           " ", "!x\r\n!", std::string(100000, 'm')));

TEST(LocateRecord, MissingFileGivesFileNotFound) {
  TempDir dir;
  ContactFiles files(dir.path());
  try {
    LocateRecord(files, 1);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    // The code is the errno value negated.
    EXPECT_EQ(e.code(), -ENOENT);
  }
  EXPECT_FALSE(files.dat.IsOpen());
  // Looking for a record must not create the missing info.dat.
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(LocateRecord, DirectoryNamedInfoDatGivesFileError) {
  TempDir dir;
  std::filesystem::create_directory(dir / "info.dat");
  ContactFiles files(dir.path());
  // The exception leaves the lambda here and is reported as threw. No particular error code is
  // required, only that the call fails and leaves nothing open.
  const FaultRun run = RunFailingCall(0, 0, [&] { LocateRecord(files, 1); });
  EXPECT_TRUE(run.threw);
  EXPECT_TRUE(run.openFds.empty());
  EXPECT_FALSE(files.dat.IsOpen());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
}

// A failed read closes the file on the way out.
TEST(LocateRecord, FailedReadClosesTheFile) {
  TempDir dir;
  dir.Write("info.dat", RecordBytes(ManualsSite()));
  ContactFiles files(dir.path());
  // A run without failures counts the calls a whole fetch makes, which sets the range of the loop
  // below. If it threw, the count would stop short, hence the ASSERT.
  const FaultRun clean = RunFailingCall(0, 0, [&] { Fetch(files, 1); });
  ASSERT_FALSE(clean.threw);
  // Each round fails a single call with EIO, from the first to the last one counted, on the same
  // ContactFiles. A round that left the file open would therefore also disturb the next.
  for (long n = 1; n <= clean.calls; ++n) {
    const FaultRun run = RunFailingCall(n, EIO, [&] { Fetch(files, 1); });
    SCOPED_TRACE("call " + std::to_string(n) + ": " + run.failedCall);
    EXPECT_TRUE(run.threw);
    EXPECT_EQ(run.code, -EIO);
    EXPECT_TRUE(run.openFds.empty());
    EXPECT_FALSE(files.dat.IsOpen());
  }
}

}  // namespace
}  // namespace tolvane
