// Small files at the edges of the record format, each read through every reader of records:
// the walk, the blocks, the spans of one block, the heads read through TextFile, the start-up
// load (in one range and in ranges of a few bytes), LocateRecord with ReadFixedFields and
// ReadNotes, check's count, and Find. All of them must give the records each case expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "contacts/checked_io.h"
#include "contacts/read_record.h"
#include "contacts/record_blocks.h"
#include "contacts/record_count.h"
#include "contacts/record_head.h"
#include "contacts/record_reader.h"
#include "contacts/record_walk.h"
#include "find/find_contacts.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace std::string_literals;
using testing::TempDir;

// A record as every reader must give it: its kind digit (0: none), and for a known kind its
// first fields (the rest are empty) and its notes.
struct Want {
  char digit;
  // One entry for each field line the file really holds, so the length matters as well as the
  // text: {"sitef"} says that the record stops after one line, and a record shorter than its
  // kind's field list is expected to be counted as cut short.
  std::vector<std::string> fields;
  // The notes lines joined by CR LF, with none after the last, whatever line ends the file has.
  // Notes of "notec\rmorec" are therefore expected as "notec\r\nmorec", and two empty lines as a
  // single "\r\n".
  std::string notes;
};

struct Case {
  // Becomes part of the test's name in GoogleTest, so it must be unique and hold only letters,
  // digits and underscores.
  std::string name;
  std::string bytes;
  // The lines before the first marker line, or all lines when there is no record:
  // "first\r\nsecond" has 2.
  std::size_t linesBefore;
  std::vector<Want> records;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the raw
// bytes of the file.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Null when the digit stands for no kind, as with 0 and '9' in the cases; callers test for that
// before they use the result.
const KindInfo* KindOf(const Want& w) { return KindOfDigit(w.digit); }

// The fields of `w`, as many as its kind has.
std::vector<std::string> FieldsOf(const Want& w) {
  std::vector<std::string> fields = w.fields;
  // A short record is padded with empty strings, so {"acmeb"} gets the full length of its kind,
  // while a record of no known kind gets no fields at all.
  fields.resize(KindOf(w) ? KindOf(w)->fields.size() : 0);
  return fields;
}

// Takes the unpadded list on purpose: FieldsOf would give the full count of the kind and hide that
// a record was cut short.
std::size_t FieldLinesOf(const Want& w) { return w.fields.size(); }

// The literal is split after \xFF because a hex escape takes in every hex digit that follows;
// "\xFF3" would be read as one escape, too large for a char.
const std::string kSiteAfter = "!\xFF" "3\r\nnextsite\r\nnexturl\r\n";

// The field and notes words mostly stand only once in their file, which lets the Find test search
// for them; keep to that when adding a case.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"EmptyFile", "", 0, {}},
      {"OnlyTextBeforeAnyRecord", "first\r\nsecond", 2, {}},
      {"BytesBeforeTheFirstMarker", "text\r\nmore\r\n!\xFF" "3\r\nsitea\r\nurla\r\nnotea\r\n", 2,
       {{'3', {"sitea", "urla"}, "notea"}}},
      {"MarkerLineInsideNotes", "!\xFF" "3\r\nsiteb\r\nurlb\r\nnoteb\r\n!\xFF" "2\r\nacmeb\r\n", 0,
       {{'3', {"siteb", "urlb"}, "noteb"}, {'2', {"acmeb"}, ""}}},
      {"CrAlone", "!\xFF" "3\rsitec\rurlc\rnotec\rmorec", 0, {{'3', {"sitec", "urlc"}, "notec\r\nmorec"}}},
      {"CrLf", "!\xFF" "3\r\nsited\r\nurld\r\nnoted\r\nmored\r\n", 0, {{'3', {"sited", "urld"}, "noted\r\nmored"}}},
      {"LfAloneIsAByteOfItsLine", "!\xFF" "3\r\nsitee\nlf\r\nurle\r\nnotee\n!\xFF" "2\r\n\n!\xFF" "1\r\n", 0,
       {{'3', {"sitee\nlf", "urle"}, "notee\n!\xFF" "2\r\n\n!\xFF" "1"}}},
      {"EndMarkInAField", "!\xFF" "3\r\nsitef\x1A" "after\r\nurl\r\n!\xFF" "3\r\nx\r\n", 0, {{'3', {"sitef"}, ""}}},
      {"EndMarkInNotes", "!\xFF" "3\r\nsiteg\r\nurlg\r\nnoteg\x1A!\xFF" "3\r\nx\r\ny\r\n", 0,
       {{'3', {"siteg", "urlg"}, "noteg"}}},
      {"EndMarkAtTheStart", "\x1A!\xFF" "3\r\nsite\r\nurl\r\n", 0, {}},
      {"NulBytes", "!\xFF" "3\r\nsi\0teh\r\n\0!\xFF" "2\r\nnoteh\r\n!\xFF" "3\r\n\0\r\n"s, 0,
       {{'3', {"si\0teh"s, "\0!\xFF" "2"s}, "noteh"}, {'3', {"\0"s}, ""}}},
      {"MarkerWithNoDigit", "!\xFF\r\nbodyi\r\n!\xFF" "3\r\nsitei\r\nurli\r\n!\xFF", 0,
       {{0, {}, ""}, {'3', {"sitei", "urli"}, ""}, {0, {}, ""}}},
      {"UnknownDigit", "!\xFF" "9\r\nbodyj\r\n!\xFF" "3extra\r\nsitej\r\nurlj\r\n", 0,
       {{'9', {}, ""}, {'3', {"sitej", "urlj"}, ""}}},
      {"NoLineEndAtTheEnd", "!\xFF" "3\r\nsitek\r\nurlk\r\nlastk", 0, {{'3', {"sitek", "urlk"}, "lastk"}}},
      {"CutShortByTheEnd", "!\xFF" "1\r\nsmithl\r\njohnl", 0, {{'1', {"smithl", "johnl"}, ""}}},
      {"EmptyNotesLines", "!\xFF" "3\r\nsitem\r\nurlm\r\n\r\n\r\n", 0, {{'3', {"sitem", "urlm"}, "\r\n"}}},
      {"CrEndsTheLastNotesLine", "!\xFF" "3\r\nsiten\r\nurln\r\nnoten\r", 0, {{'3', {"siten", "urln"}, "noten"}}},
      {"MarkerNotAtALineStart", "!\xFF" "3\r\nsiteo\r\nurlo\r\n!ot\r\nx!\xFF" "3\r\n", 0,
       {{'3', {"siteo", "urlo"}, "!ot\r\nx!\xFF" "3"}}},
  };
  // A record of each kind cut short by a marker line at each of its fields.
  for (const KindInfo& kind : Kinds()) {
    // The count stays below the number of fields, so each file lacks at least one. For kind '3',
    // with two fields, the marker comes after no line and after one.
    for (std::size_t lines = 0; lines < kind.fields.size(); ++lines) {
      Case c{std::string("CutShortByAMarker_") + kind.digit + "_" + std::to_string(lines),
             std::string("!\xFF") + kind.digit + "\r\n", 0, {}};
      Want cut{kind.digit, {}, ""};
      for (std::size_t i = 0; i < lines; ++i) {
        // The closing x keeps one value from being part of another: "cut1" would also be found
        // inside "cut10", and the Find test passes over a line that stands twice.
        cut.fields.push_back("cut" + std::to_string(i) + "x");
        c.bytes += cut.fields.back() + "\r\n";
      }
      c.bytes += kSiteAfter;
      // The second record must come out whole, which shows that its marker line was not taken as a
      // field of the record it cuts short.
      c.records = {cut, {'3', {"nextsite", "nexturl"}, ""}};
      cases.push_back(c);
    }
  }
  return cases;
}

class Reader : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { dir_.Write("info.dat", GetParam().bytes); }
  const std::vector<Want>& want() const { return GetParam().records; }

  // `record` (nullptr: of no known kind) is the kth expected record.
  void ExpectRecord(std::size_t k, char digit, const Record* record) const {
    SCOPED_TRACE("record " + std::to_string(k));
    // These bounds guard the index into want(), so a surplus record fails here. A failed ASSERT
    // leaves only this helper and the caller goes on, and a missing record never gets here at all,
    // so the callers also compare the final count.
    ASSERT_GE(k, 1u);
    ASSERT_LE(k, want().size());
    const Want& w = want()[k - 1];
    EXPECT_EQ(digit, w.digit);
    // Either both are null or neither is, so past the next line KindOf(w) can be used without a
    // test.
    ASSERT_EQ(record != nullptr, KindOf(w) != nullptr);
    if (!record) return;
    EXPECT_EQ(record->kind, KindOf(w)->kind);
    EXPECT_EQ(record->fields, FieldsOf(w));
    EXPECT_EQ(record->notes, w.notes);
  }

  // Must be declared before files_, whose initializer uses its path. SetUp writes info.dat only
  // after both exist, but before the test body reads.
  TempDir dir_;
  ContactFiles files_{dir_.path()};
};

TEST_P(Reader, WalkRecordsGivesTheRecords) {
  std::size_t seen = 0;
  WalkRecords(files_, [&](std::size_t k, char digit, const Record* record) {
    EXPECT_EQ(k, ++seen);
    ExpectRecord(k, digit, record);
  });
  EXPECT_EQ(seen, want().size());
}

TEST_P(Reader, ForEachRecordGivesTheRecordsInBlocksOfAnySize) {
  // The sizes run from less than a marker line to more than the whole file, so a file is tried
  // both in pieces and uncut.
  for (const std::size_t size : {1u, 3u, 64u, 1u << 20}) {
    SCOPED_TRACE("blocks of " + std::to_string(size));
    RecordBlocks blocks(dir_ / "info.dat", size);
    std::string block;
    // Lives outside the loop because the callback gets no record number: the count has to run on
    // from one block to the next.
    std::size_t k = 0;
    while (blocks.Next(block))
      ForEachRecord(block, [&](char digit, const Record* record) { ExpectRecord(++k, digit, record); });
    EXPECT_EQ(k, want().size());
  }
}

TEST_P(Reader, ForEachRecordSpanSaysWhereEachPartLies) {
  const std::string& bytes = GetParam().bytes;
  // The expected data stops at the end mark, but the reader below is given all the bytes and has
  // to find that end itself. Offsets agree because data is a prefix of bytes.
  const std::string_view data = std::string_view(bytes).substr(0, DataEnd(bytes));
  Record record;
  // Where the next span must begin. Each callback moves it to the span's end, so the spans may
  // leave no gap and not overlap, and the last must reach the end of the data.
  std::size_t at = FirstRecord(data);
  std::size_t lines = 0;
  // LineAt moves p on to the next line. With "text\r\nmore\r\n" before the marker, p goes 0, 6, 12
  // and lines ends at 2.
  for (std::size_t p = 0; p < at; ++lines) LineAt(data, p, p);
  EXPECT_EQ(lines, GetParam().linesBefore);
  const std::size_t n = ForEachRecordSpan(bytes, [&](const RecordSpan& span) {
    EXPECT_EQ(span.begin, at);
    EXPECT_TRUE(IsMarkerLine(span.marker.In(data)));
    at = span.end;
    EXPECT_EQ(span.fieldLines, FieldLinesOf(want()[span.ordinal - 1]));
    for (std::size_t i = 0; i < span.fieldCount(); ++i)
      EXPECT_EQ(span.fields[i].In(data), FieldsOf(want()[span.ordinal - 1])[i]) << "field " << i;
    ExpectRecord(span.ordinal, span.digit, ToRecord(data, span, record) ? &record : nullptr);
  });
  EXPECT_EQ(n, want().size());
  EXPECT_EQ(at, n ? data.size() : FirstRecord(data));
}

TEST_P(Reader, ReadHeadGivesTheLabelLines) {
  TextFile in;
  in.Bind(dir_ / "info.dat");
  Check(in.OpenRead());
  std::size_t k = 0;
  for (bool found = false; Check(in.SkipToMarkerLine(found)), found;) {
    ASSERT_LT(k, want().size());
    const Want& w = want()[k++];
    std::string marker;
    Check(in.TakeLine(&marker, 3, nullptr));
    RecordHead head;
    ReadHead(in, marker, head);
    EXPECT_EQ(head.digit, w.digit);
    const std::vector<std::string> fields = FieldsOf(w);
    // Labels past the kind's labelFields must be empty. For an unknown kind the limit is 0, so the
    // empty fields list is never indexed.
    for (std::size_t i = 0; i < head.labels.size(); ++i)
      EXPECT_EQ(head.labels[i], i < (KindOf(w) ? KindOf(w)->labelFields : 0) ? fields[i] : "") << "label " << i;
    EXPECT_EQ(LabelOf(head), LabelOf(HeadOf(w.digit, fields)));
  }
  EXPECT_EQ(k, want().size());
  Check(in.Close());
}

TEST_P(Reader, TheLoadGivesEachRecordItsLabelHoweverTheFileIsCut) {
  // The second set has ranges and reads shorter than a marker line with its line end, so markers
  // and line ends fall across the cuts.
  for (const LoadOptions& options : {LoadOptions{}, LoadOptions{.threads = 3, .rangeBytes = 3, .readBytes = 2}}) {
    SCOPED_TRACE("ranges of " + std::to_string(options.rangeBytes) + " bytes");
    ContactIndex index;
    LoadIndex(files_, index, options);
    ASSERT_EQ(index.LabelCount(), want().size());
    for (std::size_t k = 1; k <= want().size(); ++k)
      EXPECT_EQ(index.table().Label(k), LabelOf(HeadOf(want()[k - 1].digit, FieldsOf(want()[k - 1])))) << k;
  }
}

TEST_P(Reader, LocateRecordAndReadGiveEachRecord) {
  for (std::size_t k = 1; k <= want().size(); ++k) {
    const std::string digit = LocateRecord(files_, k);
    // A marker without a digit gives an empty string, but an unknown digit such as '9' is still
    // given back.
    EXPECT_EQ(digit, want()[k - 1].digit ? std::string(1, want()[k - 1].digit) : "") << k;
    if (const KindInfo* kind = KindOfDigit(digit.empty() ? 0 : digit[0])) {
      // ReadNotes has to go on from where ReadFixedFields stopped. The braces guarantee that
      // order, since their initializers run from left to right; arguments in parentheses would
      // not.
      Record record{kind->kind, ReadFixedFields(files_, kind->digit), ReadNotes(files_)};
      ExpectRecord(k, kind->digit, &record);
    }
    // Done for a record of no known kind too, where LocateRecord alone has run, before the next
    // turn locates again from the start.
    Check(files_.dat.Close());
  }
}

TEST_P(Reader, CheckCountsTheRecords) {
  const RecordCount count = CountRecords(dir_ / "info.dat");
  EXPECT_EQ(count.records, want().size());
  EXPECT_EQ(count.linesBefore, GetParam().linesBefore);
  std::array<std::size_t, 3> byKind{};
  std::vector<std::size_t> unknown, cutShort, gotUnknown, gotCutShort;
  for (std::size_t k = 1; k <= want().size(); ++k) {
    const KindInfo* kind = KindOf(want()[k - 1]);
    if (!kind) unknown.push_back(k);
    else ++byKind[static_cast<int>(kind->kind) - 1];
    // Only a known kind can be cut short, so a record is expected in one of the two lists at most.
    if (kind && FieldLinesOf(want()[k - 1]) < kind->fields.size()) cutShort.push_back(k);
  }
  for (const RecordCount::Odd& odd : count.unknown) gotUnknown.push_back(odd.k);
  for (const RecordCount::Odd& odd : count.cutShort) {
    gotCutShort.push_back(odd.k);
    EXPECT_EQ(odd.fieldLines, FieldLinesOf(want()[odd.k - 1]));
  }
  EXPECT_EQ(count.byKind, byKind);
  EXPECT_EQ(gotUnknown, unknown);
  EXPECT_EQ(gotCutShort, cutShort);
  // The record that holds each byte: the last whose marker line begins at or before it.
  const std::string_view data = std::string_view(GetParam().bytes).substr(0, DataEnd(GetParam().bytes));
  // Stays 0 for bytes before the first marker. In the case with 12 bytes of leading text, bytes 0
  // to 11 belong to record 0 and byte 12 begins record 1.
  std::size_t k = 0;
  for (std::size_t at = 0; at < data.size(); ++at) {
    if (MarkerLineAt(data, at)) ++k;
    EXPECT_EQ(RecordHolding(dir_ / "info.dat", static_cast<std::int64_t>(at)), k) << "byte " << at;
  }
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes such as 0xFF have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A search for a field or notes line that stands once in the file finds its record there.
TEST_P(Reader, FindSplitsTheFileIntoTheRecords) {
  ContactIndex index;
  LoadIndex(files_, index);
  const ContactText text(files_);
  std::size_t counted = 0;
  for (const std::size_t n : text.records()) counted += n;
  EXPECT_EQ(counted, want().size());
  const std::string bytes = Lower(GetParam().bytes);
  for (std::size_t k = 1; k <= want().size(); ++k) {
    const Want& w = want()[k - 1];
    if (!KindOf(w)) continue;
    std::vector<std::string> lines = FieldsOf(w);
    // The condition does not change within the loop; the break ends it. For "noted\r\nmored" the
    // first turn takes 0 to 5, the next starts at 7 and reaches the size, 12.
    for (std::size_t from = 0; !w.notes.empty();) {  // the notes lines
      const std::size_t end = std::min(w.notes.find("\r\n", from), w.notes.size());
      lines.push_back(w.notes.substr(from, end - from));
      if (end == w.notes.size()) break;
      from = end + 2;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Passes over empty and very short lines and those with control bytes, spaces or marker
      // bytes.
      const bool plain = line.size() >= 4 && std::all_of(line.begin(), line.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
      const std::size_t at = bytes.find(Lower(line));
      // Uniqueness is judged on lowered text, so a line that stands elsewhere in other capitals is
      // passed over too.
      if (!plain || bytes.find(Lower(line), at + 1) != std::string::npos) continue;
      const FindResult found = FindContacts(text, line);
      ASSERT_EQ(found.hits.size(), at < DataEnd(GetParam().bytes) ? 1u : 0u) << line;
      if (found.hits.empty()) continue;
      EXPECT_EQ(found.hits[0].k, k) << line;
      EXPECT_EQ(found.hits[0].field, std::min(i, KindOf(w)->fields.size())) << line;
      EXPECT_EQ(found.hits[0].value, line);
    }
  }
}

// Each TEST_P above runs once for every case, so an entry added to Cases() is tried on all the
// readers.
INSTANTIATE_TEST_SUITE_P(EdgeFiles, Reader, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tolvane
