// Every reader of records against the model, on the same input: WalkRecords; ForEachRecord
// over RecordBlocks of several sizes; ForEachRecordSpan over the bytes as they are; the
// start-up load's labels, in one range and cut into ranges of a few bytes; LocateRecord,
// ReadFixedFields and ReadNotes for each ordinal, and FetchRecord as View and Edit use it;
// check's count of the records; and Find's splitting of the file into records. Each gives the
// model's records: the same ordinals, kind digits, fields (empty where a record is cut short)
// and notes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/read_record.h"
#include "contacts/record_blocks.h"
#include "contacts/record_count.h"
#include "contacts/record_kind.h"
#include "contacts/record_reader.h"
#include "contacts/record_walk.h"
#include "entries/fetch_record.h"
#include "find/find_contacts.h"
#include "fuzz/engine_harness.h"
#include "fuzz/model.h"
#include "index/collation.h"
#include "index/contact_index.h"
#include "index/load_index.h"

namespace tolvane::fuzz {
namespace {

// Every walk to one record reads from the first line: past this many ordinals only the last is
// read.
constexpr std::size_t kWalked = 300;

struct Model {
  Lines lines;
  std::vector<ModelRecord> records;
};

char DigitChar(const std::string& digit) { return digit.empty() ? 0 : digit[0]; }

// Record k as a reader gave it (nullptr: of no known kind) against the model's.
void Compare(const char* reader, const Model& m, std::size_t k, char digit, const Record* got) {
  const std::string where = std::string(reader) + ", record " + std::to_string(k) + ": ";
  if (k == 0 || k > m.records.size()) Fail(where + "the model has no such record");
  const ModelRecord& record = m.records[k - 1];
  const std::string want = ModelDigit(m.lines, record);
  if (digit != DigitChar(want)) Fail(where + "the kind digit is [" + Hex(std::string(1, digit)) + "]");
  if (ModelFieldCount(want) == 0) {
    if (got) Fail(where + "a record of no known kind was given as one of a kind");
    return;
  }
  if (!got) Fail(where + "a record of a known kind was given as none");
  const ModelFetch fetch = ModelRead(m.lines, record);
  if (Kind(got->kind).digit != want[0]) Fail(where + "another kind");
  if (got->fields != fetch.fields) Fail(where + "the fields " + Show(got->fields) + "\n  the model " + Show(fetch.fields));
  if (got->notes != fetch.notes)
    Fail(where + "the notes [" + Hex(got->notes) + "], the model [" + Hex(fetch.notes) + "]");
}

void Walk(ContactFiles& files, const Model& m) {
  std::size_t seen = 0;
  WalkRecords(files, [&](std::size_t k, char digit, const Record* record) {
    if (k != ++seen) Fail("WalkRecords skipped to record " + std::to_string(k));
    Compare("WalkRecords", m, k, digit, record);
  });
  if (seen != m.records.size()) Fail("WalkRecords gave " + std::to_string(seen) + " records");
}

void Blocks(const std::string& path, const Model& m) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64},
                                 std::size_t{1} << 20}) {
    const std::string reader = "ForEachRecord in blocks of " + std::to_string(size);
    RecordBlocks blocks(path, size);
    std::string block;
    std::size_t k = 0;
    while (blocks.Next(block)) {
      if (k > 0 && !IsMarkerLine(block)) Fail(reader + ": a block does not start with a marker line");
      ForEachRecord(block, [&](char digit, const Record* record) { Compare(reader.c_str(), m, ++k, digit, record); });
    }
    if (k != m.records.size()) Fail(reader + ": " + std::to_string(k) + " records");
  }
}

// The spans of the bytes as they are, end-of-file mark and all: where each part lies.
void Spans(std::string_view data, const Model& m) {
  const std::string_view bytes = data.substr(0, ModelEnd(data));
  const std::size_t first = FirstRecord(bytes);
  if (ModelLines(bytes.substr(0, first)).size() != ModelLinesBefore(m.lines, m.records))
    Fail("FirstRecord is not where the model's first record begins");
  Record record;
  std::size_t last = first;
  const std::size_t n = ForEachRecordSpan(data, [&](const RecordSpan& span) {
    if (span.begin != last || span.end <= span.begin || span.end > bytes.size())
      Fail("the span of record " + std::to_string(span.ordinal) + " does not follow the one before");
    last = span.end;
    if (!IsMarkerLine(span.marker.In(bytes)) || span.marker.begin != span.begin)
      Fail("the marker line of a span is not one");
    if (span.fieldLines > span.fieldCount()) Fail("a span has more field lines than its kind");
    for (std::size_t i = 0; i < kMostFields; ++i) {
      const ByteSpan f = span.fields[i];
      if (f.begin > f.end || f.end > span.end || (i >= span.fieldLines && !f.empty()))
        Fail("field " + std::to_string(i) + " of a span lies outside it");
    }
    if (!span.notes.empty() && (span.cutShort() || span.notes.end > span.end)) Fail("notes outside their span");
    Compare("ForEachRecordSpan", m, span.ordinal, span.digit, ToRecord(bytes, span, record) ? &record : nullptr);
  });
  if (n != m.records.size() || last != (n ? bytes.size() : first)) Fail("ForEachRecordSpan missed records");
}

void Labels(const ContactIndex& index, const Model& m, const char* how) {
  if (index.LabelCount() != m.records.size())
    Fail(std::string(how) + ": LabelCount is " + std::to_string(index.LabelCount()));
  for (std::size_t k = 1; k <= m.records.size(); ++k)
    if (index.table().Label(k) != ModelLabel(m.lines, m.records[k - 1]))
      Fail(std::string(how) + ": label " + std::to_string(k) + " is [" + Hex(index.table().Label(k)) + "]");
}

void ReadOne(ContactFiles& files, const Model& m, std::size_t k) {
  const std::string got = LocateRecord(files, k);
  const std::string digit = ModelDigit(m.lines, m.records[k - 1]);
  if (got != digit) Fail("LocateRecord(" + std::to_string(k) + ") gave the kind digit [" + Hex(got) + "]");
  if (const KindInfo* kind = KindOfDigit(DigitChar(digit)); kind && digit.size() == 1) {
    Record record{kind->kind, ReadFixedFields(files, kind->digit), ReadNotes(files)};
    Compare("LocateRecord + ReadFixedFields + ReadNotes", m, k, kind->digit, &record);
  }
  Require(files.dat.Close() == 0, "closing info.dat after reading a record failed");
}

void FetchOne(ContactFiles& files, const ContactIndex& index, const Model& m, std::size_t k) {
  const std::optional<Record> got = FetchRecord(files, index, k);  // IndexMismatch escapes
  Require(!files.dat.IsOpen(), "FetchRecord left info.dat open");
  Compare("FetchRecord", m, k, DigitChar(ModelDigit(m.lines, m.records[k - 1])), got ? &*got : nullptr);
}

void Count(const std::string& path, const Model& m) {
  const RecordCount count = CountRecords(path);
  if (count.records != m.records.size()) Fail("check counts " + std::to_string(count.records) + " records");
  if (count.linesBefore != ModelLinesBefore(m.lines, m.records))
    Fail("check counts " + std::to_string(count.linesBefore) + " lines before the first record");
  std::array<std::size_t, 3> byKind{};
  std::size_t unknown = 0, cutShort = 0;
  for (std::size_t k = 1; k <= m.records.size(); ++k) {
    const ModelRecord& r = m.records[k - 1];
    const std::string digit = ModelDigit(m.lines, r);
    const std::size_t fields = ModelFieldCount(digit);
    if (fields == 0) {
      if (unknown >= count.unknown.size() || count.unknown[unknown++].k != k)
        Fail("check does not name record " + std::to_string(k) + " of no known kind");
      continue;
    }
    ++byKind[static_cast<std::size_t>(digit[0] - '1')];
    const std::size_t lines = std::min(fields, r.end - r.marker - 1);
    if (lines < fields) {
      if (cutShort >= count.cutShort.size() || count.cutShort[cutShort].k != k ||
          count.cutShort[cutShort].fieldLines != lines)
        Fail("check does not name record " + std::to_string(k) + " as cut short");
      ++cutShort;
    }
  }
  if (byKind != count.byKind || unknown != count.unknown.size() || cutShort != count.cutShort.size())
    Fail("check's counts by kind differ from the model's");
}

// Whether `value` is one of the notes lines of `fetch`, cut as a hit's value is.
bool IsNotesLine(const ModelFetch& fetch, const FindHit& hit) {
  for (const std::string& line : ModelLines(fetch.notes))
    if (hit.from <= line.size() && line.substr(hit.from, kLabelPartLimit) == hit.value) return true;
  return false;
}

// Whether a search for the whole of `value` finds the field that holds it: a query that folds
// to nothing finds nothing, and a match never goes past an LF.
bool Searchable(const std::string& value) {
  std::string folded;
  AppendPrimary(value, folded);
  return !folded.empty() && value.size() < 64 && value.find('\n') == std::string::npos;
}

// Find's parts each start at a marker line and hold the records the model has; a search for a
// record's own field finds that record, in a field no later than that one, and every hit lies in
// the field or notes line the model has there.
void Find(ContactFiles& files, const Model& m) {
  const ContactText text(files);
  std::size_t total = 0;
  for (std::size_t i = 0; i < text.parts().size(); ++i) {
    total += text.records()[i];
    if (i > 0 && !IsMarkerLine(text.bytes().substr(text.parts()[i]))) Fail("a part of Find starts inside a record");
  }
  if (total != m.records.size()) Fail("Find counts " + std::to_string(total) + " records");
  // The query: the last field line of the last record of a known kind that has one.
  std::size_t wantK = 0, wantField = 0;
  std::string query;
  for (std::size_t k = m.records.size(); k > 0 && query.empty(); --k) {
    const ModelFetch fetch = ModelRead(m.lines, m.records[k - 1]);
    for (std::size_t i = fetch.fields.size(); i > 0; --i)
      if (Searchable(fetch.fields[i - 1])) {
        query = fetch.fields[i - 1], wantK = k, wantField = i - 1;
        break;
      }
  }
  if (query.empty()) return;
  const FindResult found = FindContacts(text, query, m.records.size() + 1);
  bool met = false;
  for (const FindHit& hit : found.hits) {
    if (hit.k == 0 || hit.k > m.records.size()) Fail("Find gave a record the model has not");
    const ModelFetch fetch = ModelRead(m.lines, m.records[hit.k - 1]);
    if (fetch.fields.size() != Kind(hit.kind).fields.size()) Fail("Find gave a hit of another kind");
    if (hit.field < fetch.fields.size()) {
      if (hit.value != fetch.fields[hit.field].substr(hit.from, kLabelPartLimit))
        Fail("Find's hit in record " + std::to_string(hit.k) + " is not the model's field " + std::to_string(hit.field));
    } else if (hit.field != fetch.fields.size() || !IsNotesLine(fetch, hit)) {
      Fail("Find's hit in record " + std::to_string(hit.k) + " is not one of its notes lines");
    }
    if (hit.k == wantK) {
      if (hit.field > wantField) Fail("Find met its query in record " + std::to_string(wantK) + " past its field");
      met = true;
    }
  }
  if (!met && !found.more) Fail("Find did not find record " + std::to_string(wantK) + " by its own field");
}

void Exercise(std::string_view data) {
  const std::string path = ScratchPath("info.dat");
  PutFile(path, data);
  Model m;
  m.lines = ModelLines(data);
  m.records = ModelRecords(m.lines);
  ContactFiles& files = ScratchFiles();

  Walk(files, m);
  Blocks(path, m);
  Spans(data, m);
  Count(path, m);
  for (std::size_t k = 1; k <= m.records.size(); ++k)
    if (k <= kWalked || k == m.records.size()) ReadOne(files, m, k);

  ContactIndex index;
  LoadIndex(files, index);
  Labels(index, m, "the load");
  const std::size_t seed = data.size() + (data.empty() ? 0 : static_cast<unsigned char>(data[0]));
  const LoadOptions cut{.threads = 1 + static_cast<unsigned>(seed % 3), .rangeBytes = 1 + seed % 7,
                        .readBytes = 1 + seed % 5};
  ContactIndex ranged;
  LoadIndex(files, ranged, cut);
  Labels(ranged, m, "the load in ranges of a few bytes");
  for (std::size_t k = 1; k <= m.records.size(); ++k)
    if (k <= kWalked || k == m.records.size()) FetchOne(files, index, m, k);
  Find(files, m);
  Require(GetFile(path) == data, "reading records changed info.dat");
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
