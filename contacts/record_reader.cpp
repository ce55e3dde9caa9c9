#include "contacts/record_reader.h"

namespace tolvane {
namespace {

// Where the last line of bytes [from, end) of `block` ends, before its line end if it has one.
std::size_t EndOfLastLine(std::string_view block, std::size_t from, std::size_t end) {
  if (end >= from + 2 && block[end - 1] == kLF && block[end - 2] == kCR) return end - 2;
  if (end > from && block[end - 1] == kCR) return end - 1;
  return end;
}

// The lines of `bytes`, the last without its line end, joined with CR LF.
std::string JoinedLines(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0;;) {
    std::size_t next = 0;
    const ByteSpan line = LineAt(bytes, at, next);
    text.append(line.In(bytes));
    if (line.end == bytes.size()) break;  // the last line
    text.append(kLineEnd);
    at = next;
  }
  return text;
}

}  // namespace

RecordSpan RecordSpanAt(std::string_view block, std::size_t at, std::size_t ordinal) {
  RecordSpan span;
  span.ordinal = ordinal;
  span.begin = at;
  std::size_t pos = 0;
  span.marker = LineAt(block, at, pos);
  span.end = NextMarkerLine(block, pos);
  RecordRule rule;
  rule.Next(span.marker.In(block).substr(0, 3));
  span.digit = rule.digit();
  span.kind = rule.kind();
  span.fields.fill({span.end, span.end});
  span.notes = {span.end, span.end};
  // No marker line begins before span.end: every line up to it is of this record's body.
  while (pos < span.end) {
    if (rule.Body() == RecordRule::Role::Notes) {
      // The notes run to the line end of the record's last line.
      span.notes = {pos, EndOfLastLine(block, pos, span.end)};
      break;
    }
    span.fields[rule.field()] = LineAt(block, pos, pos);
  }
  span.fieldLines = rule.fieldLines();
  return span;
}

std::string NotesText(std::string_view block, const RecordSpan& span) {
  if (span.notes.empty()) return {};
  return JoinedLines(span.notes.In(block));  // its last line's end is the record's
}

std::string RecordText(std::string_view block, const RecordSpan& span) {
  return JoinedLines(block.substr(span.begin, EndOfLastLine(block, span.begin, span.end) - span.begin));
}

bool ToRecord(std::string_view block, const RecordSpan& span, Record& record) {
  if (!span.kind) return false;
  record.kind = span.kind->kind;
  record.fields.resize(span.fieldCount());
  for (std::size_t i = 0; i < record.fields.size(); ++i) record.fields[i].assign(span.fields[i].In(block));
  record.notes = NotesText(block, span);
  return true;
}

}  // namespace tolvane
