#include "entries/change_between.h"

#include <algorithm>

namespace tolvane {
namespace {

// Records first to last of `texts` into `into`, by their ordinals; false when one was too large.
bool Take(const AllRecordTexts& texts, std::size_t first, std::size_t last, RecordTexts& into) {
  for (std::size_t k = first; k <= last; ++k) {
    if (!texts[k - 1].text) return false;
    into.emplace(k, *texts[k - 1].text);
  }
  return true;
}

}  // namespace

CommonEnds CommonEndsOf(const AllRecordTexts& before, const AllRecordTexts& after) {
  const std::size_t n = before.size(), m = after.size();
  CommonEnds ends;
  while (ends.head < std::min(n, m) && before[ends.head] == after[ends.head]) ++ends.head;
  while (ends.head + ends.tail < std::min(n, m) && before[n - 1 - ends.tail] == after[m - 1 - ends.tail])
    ++ends.tail;
  return ends;
}

std::optional<RecordChange> ChangeBetween(const AllRecordTexts& before, const AllRecordTexts& after,
                                          ChangeKind kind, std::string label) {
  const std::size_t n = before.size(), m = after.size();
  const auto [head, tail] = CommonEndsOf(before, after);
  if (head + tail == n && n == m) return std::nullopt;
  RecordChange change{kind, std::move(label), {}, {}, n, m};
  change.undoable = Take(before, head + 1, n - tail, change.before) && Take(after, head + 1, m - tail, change.after);
  if (!change.undoable) {
    change.before.clear();
    change.after.clear();
  }
  return change;
}

}  // namespace tolvane
