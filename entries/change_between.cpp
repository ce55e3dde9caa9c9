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

std::optional<RecordChange> ChangeBetween(const AllRecordTexts& before, const AllRecordTexts& after,
                                          ChangeKind kind, std::string label) {
  const std::size_t n = before.size(), m = after.size();
  std::size_t head = 0;  // records in common at the start
  while (head < std::min(n, m) && before[head] == after[head]) ++head;
  std::size_t tail = 0;  // and at the end, after those
  while (head + tail < std::min(n, m) && before[n - 1 - tail] == after[m - 1 - tail]) ++tail;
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
