#pragma once
// The captions of a kind's fields as the entry dialogs name them for screen readers (the label
// in front of each edit), without the colon, the notes last: the words the windows that list a
// record's values use for them.

#include <QStringList>

#include "contacts/record_kind.h"

namespace tolvane {

// One caption a field, in file order, then the notes'. Read once from the dialogs themselves.
const QStringList& FieldCaptions(RecordKind kind);

}  // namespace tolvane
