#include "contacts/record_reader.h"

namespace tolvane {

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
      std::size_t end = span.end;
      if (end >= pos + 2 && block[end - 1] == kLF && block[end - 2] == kCR)
        end -= 2;
      else if (end > pos && block[end - 1] == kCR)
        end -= 1;
      span.notes = {pos, end};
      break;
    }
    span.fields[rule.field()] = LineAt(block, pos, pos);
  }
  span.fieldLines = rule.fieldLines();
  return span;
}

std::string NotesText(std::string_view block, const RecordSpan& span) {
  std::string notes;
  if (span.notes.empty()) return notes;
  notes.reserve(span.notes.end - span.notes.begin);
  const std::string_view bytes = span.notes.In(block);
  for (std::size_t at = 0;;) {
    std::size_t next = 0;
    const ByteSpan line = LineAt(bytes, at, next);
    notes.append(line.In(bytes));
    if (line.end == bytes.size()) break;  // the last line, whose line end is the record's
    notes.append(kLineEnd);
    at = next;
  }
  return notes;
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
