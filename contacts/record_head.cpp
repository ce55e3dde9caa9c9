#include "contacts/record_head.h"

#include "contacts/checked_io.h"
#include "contacts/record_kind.h"

namespace tolvane {
namespace {

std::size_t LabelLinesOf(char digit) {
  const KindInfo* kind = KindOfDigit(digit);
  return kind ? kind->labelFields : 0;
}

}  // namespace

void ReadHead(TextFile& in, std::string_view marker, RecordHead& head, TextFile* copy) {
  head.digit = DigitOf(marker);
  for (std::string& label : head.labels) label.clear();
  const std::size_t wanted = LabelLinesOf(head.digit);
  for (std::size_t i = 0; i < wanted && !AtEnd(in); ++i) {
    bool marks = false;
    Check(in.AtMarkerLine(marks));
    if (marks) break;
    Check(in.TakeLine(&head.labels[i], kLabelPartLimit, copy));
  }
}

RecordHead HeadOf(char digit, std::span<const std::string> fields) {
  RecordHead head;
  head.digit = digit;
  const std::size_t wanted = std::min(LabelLinesOf(digit), fields.size());
  for (std::size_t i = 0; i < wanted && !IsMarkerLine(fields[i]); ++i)
    head.labels[i] = fields[i].substr(0, kLabelPartLimit);
  return head;
}

}  // namespace tolvane
