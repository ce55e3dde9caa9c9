#include "contacts/record_head.h"

#include "contacts/checked_io.h"
#include "contacts/record_reader.h"

namespace tolvane {
namespace {

std::size_t LabelLinesOf(const RecordRule& rule) {
  return rule.kind() ? rule.kind()->labelFields : 0;
}

}  // namespace

void ReadHead(TextFile& in, std::string_view marker, RecordHead& head, TextFile* copy) {
  RecordRule rule;
  rule.Open(DigitOf(marker));
  head.digit = rule.digit();
  for (std::string& label : head.labels) label.clear();
  while (rule.fieldLines() < LabelLinesOf(rule) && !AtEnd(in) && !AtMarker(in) &&
         rule.Body() == RecordRule::Role::Field)
    Check(in.TakeLine(&head.labels[rule.field()], kLabelPartLimit, copy));
}

RecordHead HeadOf(char digit, std::span<const std::string> fields) {
  RecordRule rule;
  rule.Open(digit);
  RecordHead head;
  head.digit = digit;
  for (const std::string& value : fields) {
    if (rule.fieldLines() >= LabelLinesOf(rule) || rule.Next(value) != RecordRule::Role::Field) break;
    head.labels[rule.field()] = value.substr(0, kLabelPartLimit);
  }
  return head;
}

}  // namespace tolvane
