// CSV reading against its own writer: the rows do not depend on how the input is cut; every
// row, written again by CsvRow, reads back as the same row; the contact reader ends, gives
// no more results than there are rows, gives records of the right size on rising lines, and
// every contact it gives comes back unchanged through our own layout.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/csv.h"
#include "exchange/csv_contacts.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

struct Rows {
  std::vector<std::vector<std::string>> fields;
  std::vector<std::size_t> lines;
  std::vector<std::string> problems;
  bool operator==(const Rows&) const = default;
};

Rows ReadRows(std::string_view data, std::size_t piece) {
  Rows rows;
  CsvReader reader(MemorySource(data, piece));
  std::vector<std::string> row;
  while (reader.Next(row)) {
    Require(!row.empty() || !reader.problem().empty(), "a row without fields, and without a problem");
    Require(rows.lines.empty() || reader.line() > rows.lines.back(), "rows do not begin on rising lines");
    rows.fields.push_back(row);
    rows.lines.push_back(reader.line());
    rows.problems.push_back(reader.problem());
  }
  Require(reader.error() == 0, "reading memory failed");
  return rows;
}

void CheckRows(std::string_view data) {
  const Rows rows = ReadRows(data, 1 << 16);
  Require(ReadRows(data, 1) == rows, "reading byte by byte gives other rows");
  Require(ReadRows(data, 7) == rows, "reading in pieces of 7 gives other rows");
  for (const auto& row : rows.fields) {
    if (row.empty()) continue;  // over a bound of input_limits.h: given without its fields
    if (row.size() == 1 && row[0].empty()) continue;  // written as an empty line, which is no row
    // After another row: at the very start, a first field that begins with a byte-order mark
    // would lose it, as any reader of CSV takes it for the file's.
    const std::string written = "-\r\n" + CsvRow(row);
    const Rows back = ReadRows(written, 3);
    if (back.fields.size() != 2 || back.fields[1] != row || !back.problems[1].empty())
      Fail("a row written by CsvRow reads back otherwise: " + Hex(written));
  }
}

void CheckContacts(std::string_view data, std::size_t rowCount) {
  CsvContactReader reader(MemorySource(data));
  ForeignContact contact;
  std::string problem;
  std::size_t results = 0;
  std::size_t lastLine = 0;
  for (;;) {
    const CsvContactReader::Result result = reader.Next(contact, problem);
    if (result == CsvContactReader::Result::End) break;
    if (++results > rowCount) Fail("more contacts than rows");
    if (result == CsvContactReader::Result::Damaged) {
      Require(problem.starts_with("line "), "a damaged row's problem does not name its line");
      continue;
    }
    const Record& record = contact.record;
    Require(record.fields.size() == Kind(record.kind).fields.size(), "a record of the wrong size");
    Require(contact.line > lastLine && contact.line >= 2, "contacts do not come on rising lines after the header");
    lastLine = contact.line;

    const std::string again = CsvHeader() + CsvContactRow(record);
    CsvContactReader back(MemorySource(again, 5));
    ForeignContact read;
    if (back.Next(read, problem) != CsvContactReader::Result::Contact || read.record.kind != record.kind ||
        read.record.fields != record.fields || read.record.notes != record.notes)
      Fail("a contact does not come back through our layout: " + Hex(again));
  }
  Require(reader.error() == 0, "reading memory failed");
}

void Exercise(std::string_view data) {
  CheckRows(data);
  CheckContacts(data, ReadRows(data, 1 << 16).fields.size());
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
