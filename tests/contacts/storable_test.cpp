/*
 * Checks which records the storage check refuses and which field it blames. One table of cases
 * drives two tests: the first compares the problem that CheckStorable returns, the second expects
 * RequireStorable to throw for the same records with the same field and reason. A separate test
 * covers records whose field count does not fit their kind, which end in a different exception.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "contacts/storable.h"
#include "support/fixtures.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists

constexpr RecordKind Person = RecordKind::Person, Company = RecordKind::Company,
                     Site = RecordKind::Site;
constexpr Unstorable LineBreak = Unstorable::LineBreak, EndMark = Unstorable::EndOfFileMark,
                     Marker = Unstorable::MarkerStart;

struct Expected {
  // Notes count as the field after the last one: a Site has fields 0 and 1, so a problem in its
  // notes is reported as 2.
  std::size_t field;
  const char* name;
  Unstorable why;
};

struct StorableCase {
  const char* name;
  RecordKind kind;
  std::vector<std::pair<std::size_t, std::string>> values;  // fields set, by index
  std::string notes;
  // Empty means the record must be accepted.
  std::optional<Expected> problem;
};

Record RecordOf(const StorableCase& c) {
  Record r = MakeRecord(c.kind, {}, c.notes);
  // The index is not bounds-checked, so a case may only name fields that its kind has.
  for (const auto& [i, value] : c.values) r.fields[i] = value;
  return r;
}

// In notes, a CR ends a line with or without an LF, but a bare LF does not. So "a\r!\xFF" is
// refused for a marker at a line start, while "a\n!\xFF" followed by "1" passes.
const StorableCase kCases[] = {
    {"AllEmpty", Person, {}, "", std::nullopt},
    {"BlanksAndOtherBytes", Person, {{0, "  "}, {1, "\xFF!"}, {2, " !\xFF"}},
     "\xFF\r\n !\xFF", std::nullopt},
    {"CrInField", Person, {{0, "a\rb"}}, "", Expected{0, "lastname1", LineBreak}},
    {"LfInLastField", Person, {{18, "a\nb"}}, "", Expected{18, "ws1", LineBreak}},
    {"CrLfAtFieldEnd", Company, {{11, "x\r\n"}}, "", Expected{11, "ws1", LineBreak}},
    {"EndMarkInField", Company, {{0, "x\x1Ay"}}, "", Expected{0, "Name1", EndMark}},
    {"FieldStartsWithMarker", Site, {{1, "!\xFF" "3"}}, "", Expected{1, "Address1", Marker}},
    {"FieldIsBareMarker", Site, {{0, "!\xFF"}}, "", Expected{0, "Name1", Marker}},
    {"FieldWithBangThenOtherByte", Site, {{0, "!x"}, {1, "!"}}, "", std::nullopt},
    {"FieldWithMarkerLater", Site, {{0, "a!\xFF"}}, "", std::nullopt},
    {"FirstProblemInFieldOrder", Person, {{5, "a\rb"}, {2, "\x1A"}}, "\x1A",
     Expected{2, "nick1", EndMark}},
    {"FieldBeforeNotes", Site, {{1, "a\nb"}}, "!\xFF", Expected{1, "Address1", LineBreak}},
    {"EndMarkInNotes", Site, {}, "a\r\nb\x1A", Expected{2, "notes1", EndMark}},
    {"NotesStartWithMarker", Company, {}, "!\xFF" "x", Expected{12, "notes1", Marker}},
    {"NotesLineAfterCrLfStartsWithMarker", Person, {}, "a\r\n!\xFF" "1",
     Expected{19, "notes1", Marker}},
    {"NotesLineAfterCrAloneStartsWithMarker", Site, {}, "a\r!\xFF",
     Expected{2, "notes1", Marker}},
    {"NotesMarkerAfterLfAloneIsFine", Site, {}, "a\n!\xFF" "1", std::nullopt},
    {"NotesBangThenOtherByteIsFine", Site, {}, "a\r\n!b\r\n!", std::nullopt},
    {"NotesWithLineBreaksAndEmptyLines", Site, {}, "a\r\n\r\nb\r\n", std::nullopt},
};

class Storable : public ::testing::TestWithParam<StorableCase> {};

TEST_P(Storable, NamesTheFirstFieldThatCannotBeStored) {
  const Record r = RecordOf(GetParam());
  const std::optional<StorageProblem> got = CheckStorable(r.kind, r.fields, r.notes);
  // Stops here on a mismatch, so past the next line both optionals hold a value and can be
  // dereferenced.
  ASSERT_EQ(got.has_value(), GetParam().problem.has_value());
  if (!got) return;
  const Expected& want = *GetParam().problem;
  EXPECT_EQ(got->field, want.field);
  EXPECT_STREQ(got->name, want.name);
  EXPECT_EQ(got->why, want.why);
}

TEST_P(Storable, RequireStorableRefusesExactlyTheSameRecords) {
  const Record r = RecordOf(GetParam());
  if (!GetParam().problem) {
    EXPECT_NO_THROW(RequireStorable(r));
    return;
  }
  try {
    RequireStorable(r);
    // Reached only when nothing was thrown.
    FAIL() << "not refused";
  } catch (const StorageRefused& e) {
    EXPECT_EQ(e.problem().field, GetParam().problem->field);
    EXPECT_EQ(e.problem().why, GetParam().problem->why);
  }
}

// The prefix names this suite Cases/Storable, which keeps it apart from the plain TEST below that
// also uses Storable.
INSTANTIATE_TEST_SUITE_P(Cases, Storable, ::testing::ValuesIn(kCases), ByName());

TEST(Storable, WrongNumberOfFieldsIsRefused) {
  // One below and one above the two fields of a Site, none at all, and 19, which would be right
  // for a Person.
  for (std::size_t count : {0u, 1u, 3u, 19u}) {
    const Record r{RecordKind::Site, std::vector<std::string>(count), ""};
    EXPECT_THROW(RequireStorable(r), std::invalid_argument) << count;
  }
}

}  // namespace
}  // namespace tolvane
