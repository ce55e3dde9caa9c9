#pragma once
// The change a run of many writes made to info.dat (a sync), told from every record's text
// before it and after it, to be undone as one.

#include <optional>
#include <string>

#include "contacts/record_texts.h"
#include "entries/undo_history.h"

namespace tolvane {

// How many records `before` and `after` have in common at their start (head) and, after
// those, at their end (tail): what lies between is what changed.
struct CommonEnds {
  std::size_t head = 0, tail = 0;
};
CommonEnds CommonEndsOf(const AllRecordTexts& before, const AllRecordTexts& after);

// The records between the first and the last ones that `before` and `after` have in common:
// those of `before` taken out, by their ordinals there, and those of `after` put in, by
// theirs. A record too large to be held, known by its hash, makes a change that takes it out or
// puts it in one that cannot be undone. Nothing when the two are the same.
std::optional<RecordChange> ChangeBetween(const AllRecordTexts& before, const AllRecordTexts& after,
                                          ChangeKind kind, std::string label = {});

}  // namespace tolvane
