#include "contacts/record_head.h"

#include <utility>

#include "contacts/record_kind.h"

namespace tolvane {

bool RecordTracker::Feed(std::string_view line) {
  if (!IsMarkerLine(line)) {
    if (taken_ < wanted_) head_.labels[taken_++].assign(line);
    return false;
  }
  std::swap(finished_, head_);
  ++ordinal_;
  head_.digit = line.size() > 2 ? line[2] : 0;
  const KindInfo* kind = KindOfDigit(head_.digit);
  wanted_ = kind ? kind->labelFields : 0;
  taken_ = 0;
  for (std::string& label : head_.labels) label.clear();
  return true;
}

}  // namespace tolvane
