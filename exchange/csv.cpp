#include "exchange/csv.h"

#include <string_view>
#include <utility>

namespace tolvane {
namespace {

constexpr std::size_t kChunk = 1 << 16;  // the most the reader holds of its input at once
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

}  // namespace

CsvReader::CsvReader(ByteSource source) : source_(std::move(source)) {}

// Refills the buffer when it is used up. At the start it reads until it holds three bytes (or
// the input is shorter), so that a byte-order mark cut across reads is still seen.
int CsvReader::Get() {
  for (;;) {
    if (started_ && pos_ < buffer_.size()) return static_cast<unsigned char>(buffer_[pos_++]);
    if (!started_ && (atEnd_ || buffer_.size() >= kBom.size())) {
      started_ = true;
      if (std::string_view(buffer_).starts_with(kBom)) pos_ = kBom.size();
      continue;
    }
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
  int c = Get();
  while (TakeLineEnd(c)) c = Get();  // wholly empty lines are no rows
  if (c == -1) return false;
  rowLine_ = lineNumber_;
  std::string field;
  for (;;) {
    if (c == '"') {
      const std::size_t openedOn = lineNumber_;
      for (;;) {
        c = Get();
        if (c == -1) {
          problem_ = "line " + std::to_string(openedOn) + ": a quote is not closed by the end of the input";
          break;
        }
        if (c == '"') {
          if (Take('"')) {
            field += '"';
            continue;
          }
          c = Get();
          break;
        }
        if (c == '\n') ++lineNumber_;
        field += static_cast<char>(c);
      }
    }
    // Unquoted text, or what follows a closing quote up to the separator: kept as it is.
    while (c != -1 && c != ',' && !TakeLineEnd(c)) {
      field += static_cast<char>(c);
      c = Get();
    }
    row.push_back(std::move(field));
    field.clear();
    if (c != ',') break;
    c = Get();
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
