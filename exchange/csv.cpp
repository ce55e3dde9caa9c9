#include "exchange/csv.h"

#include <string_view>
#include <utility>

#include "exchange/input_limits.h"

namespace tolvane {
namespace {

constexpr std::size_t kChunk = 1 << 16;  // the most the reader holds of its input at once
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Which bound of input_limits.h a row went over, and its words.
enum class Over { Nothing, Field, Row, Columns };

std::string OverText(Over over) {
  switch (over) {
    case Over::Field: return "a field is over " + MiBText(kMaxCsvField);
    case Over::Row: return "the row is over " + MiBText(kMaxCsvRow);
    case Over::Columns: return "the row has over " + std::to_string(kMaxCsvColumns) + " fields";
    case Over::Nothing: break;
  }
  return {};
}

// A field that begins with a byte-order mark is quoted too: at the start of a line the reader
// would skip the mark.
bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' ')) || field.starts_with(kBom);
}

}  // namespace

CsvReader::CsvReader(ByteSource source) : source_(std::move(source)) {}

// Refills the buffer when it is used up.
int CsvReader::Get() {
  for (;;) {
    if (pos_ < buffer_.size()) return static_cast<unsigned char>(buffer_[pos_++]);
    if (atEnd_) return -1;
    if (pos_ == buffer_.size()) {
      buffer_.clear();
      pos_ = 0;
    }
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const long n = source_(buffer_.data() + had, kChunk);
    buffer_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) error_ = static_cast<int>(-n);
    if (n <= 0) atEnd_ = true;
  }
}

bool CsvReader::Take(char c) {
  const int next = Get();
  if (next == static_cast<unsigned char>(c)) return true;
  if (next != -1) --pos_;  // the byte Get gave is still in the buffer
  return false;
}

bool CsvReader::TakeLineEnd(int c) {
  if (c != '\n' && !(c == '\r' && Take('\n'))) return false;
  ++lineNumber_;
  return true;
}

bool CsvReader::Next(std::vector<std::string>& row) {
  row.clear();
  problem_.clear();
  std::string field;
  int c = Get();
  for (;;) {
    while (TakeLineEnd(c)) c = Get();  // wholly empty lines are no rows
    // A byte-order mark begins the file, or, in files joined one after the other, a line.
    if (c != static_cast<unsigned char>(kBom[0]) || !Take(kBom[1])) break;
    if (!Take(kBom[2])) {  // not a mark after all: the bytes begin the first field
      field = kBom.substr(0, 2);
      c = Get();
      break;
    }
    c = Get();
  }
  if (c == -1 && field.empty()) return false;
  rowLine_ = lineNumber_;
  // What goes over a bound is not kept; the row is read to its end and refused.
  std::size_t bytes = 0;
  Over over = Over::Nothing;
  const auto add = [&](int ch) {
    if (over == Over::Nothing && field.size() >= kMaxCsvField) over = Over::Field;
    if (over == Over::Nothing && bytes >= kMaxCsvRow) over = Over::Row;
    if (over != Over::Nothing) return;
    field += static_cast<char>(ch);
    ++bytes;
  };
  for (;;) {
    if (c == '"' && field.empty()) {
      const std::size_t openedOn = lineNumber_;
      for (;;) {
        c = Get();
        if (c == -1) {
          problem_ = "line " + std::to_string(openedOn) + ": a quote is not closed by the end of the input";
          break;
        }
        if (c == '"') {
          if (Take('"')) {
            add('"');
            continue;
          }
          c = Get();
          break;
        }
        if (c == '\n') ++lineNumber_;
        add(c);
      }
    }
    // Unquoted text, or what follows a closing quote up to the separator: kept as it is.
    while (c != -1 && c != ',' && !TakeLineEnd(c)) {
      add(c);
      c = Get();
    }
    if (row.size() < kMaxCsvColumns) row.push_back(std::move(field));
    else if (over == Over::Nothing) over = Over::Columns;
    field.clear();
    if (c != ',') break;
    c = Get();
  }
  if (over != Over::Nothing) {
    problem_ = "line " + std::to_string(rowLine_) + ": " + OverText(over);
    row.clear();
  }
  return error_ == 0;
}

std::string CsvRow(std::span<const std::string> fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const std::string& field = fields[i];
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
  return out;
}

}  // namespace tolvane
