// Reading one record against the model, for every ordinal: LocateRecord gives the record's
// kind digit, ReadFixedFields (for the three kinds) the lines right after its marker line and
// ReadNotes the notes up to the next marker line, exactly as the model reads them. FetchRecord,
// as View and Edit use it, gives the same with an index freshly loaded from the file, and
// never takes that file for one changed under the index.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/read_record.h"
#include "contacts/record_kind.h"
#include "index/contact_index.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "fuzz/engine_harness.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

// Every walk reads from the first line: past this many ordinals only the last is read.
constexpr std::size_t kWalked = 300;

void ReadOne(ContactFiles& files, const Lines& lines, const ModelRecord& record, std::size_t k) {
  const std::string where = "record " + std::to_string(k) + ": ";
  const std::string digit = ModelDigit(lines, record);
  const std::string got = LocateRecord(files, k);
  if (got != digit)
    Fail(where + "LocateRecord gave the kind digit [" + Hex(got) + "]");
  if (ModelFieldCount(digit) > 0) {
    const ModelFetch want = ModelRead(lines, record);
    const std::vector<std::string> fields = ReadFixedFields(files, digit[0]);
    if (fields != want.fields)
      Fail(where + "ReadFixedFields gave " + Show(fields) + "\n  the model " + Show(want.fields));
    const std::string notes = ReadNotes(files);
    if (notes != want.notes)
      Fail(where + "ReadNotes gave [" + Hex(notes) + "], the model [" + Hex(want.notes) + "]");
  }
  Require(files.dat.Close() == 0, "closing info.dat after reading a record failed");
}

void FetchOne(ContactFiles& files, const ContactIndex& index, const Lines& lines,
              const ModelRecord& record, std::size_t k) {
  const std::string where = "record " + std::to_string(k) + ": ";
  const std::string digit = ModelDigit(lines, record);
  const std::optional<Record> got = FetchRecord(files, index, k);  // IndexMismatch escapes
  Require(!files.dat.IsOpen(), "FetchRecord left info.dat open");
  if (ModelFieldCount(digit) == 0) {
    if (got) Fail(where + "FetchRecord gave a record of no known kind");
    return;
  }
  if (!got) Fail(where + "FetchRecord gave nothing for a record of a known kind");
  const ModelFetch want = ModelRead(lines, record);
  if (std::string(1, Kind(got->kind).digit) != digit) Fail(where + "FetchRecord gave another kind");
  if (got->fields != want.fields) Fail(where + "FetchRecord's fields differ from the model's");
  if (got->notes != want.notes) Fail(where + "FetchRecord's notes differ from the model's");
}

void Exercise(std::string_view data) {
  PutFile(ScratchPath("info.dat"), data);
  const Lines lines = ModelLines(data);
  const std::vector<ModelRecord> records = ModelRecords(lines);

  ContactFiles& files = ScratchFiles();
  for (std::size_t k = 1; k <= records.size(); ++k) {
    if (k <= kWalked || k == records.size()) ReadOne(files, lines, records[k - 1], k);
  }

  ContactIndex index;
  LoadIndex(files, index);
  for (std::size_t k = 1; k <= records.size(); ++k) {
    if (k <= kWalked || k == records.size()) FetchOne(files, index, lines, records[k - 1], k);
  }
  Require(GetFile(ScratchPath("info.dat")) == data, "reading records changed info.dat");
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
