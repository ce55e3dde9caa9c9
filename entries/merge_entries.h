#pragma once
// Merging entries: several records become one, in one change through the write transaction,
// so that a failure or a kill leaves the file as it was or merged, and info.bak the file before
// it, as after a Delete or an Edit. The records to merge are those read by ReadAllRecords:
// when info.dat has changed since, the merge is refused with IndexMismatch and nothing written.

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "contacts/rewrite.h"
#include "entries/undo_history.h"
#include "index/contact_index.h"

namespace tolvane {

// Every record of info.dat in file order (record k at k - 1), nothing for one of no known
// kind, under the shared lock, after the check that info.dat is still as the index knows it
// (IndexMismatch otherwise).
std::vector<std::optional<Record>> ReadAllRecords(ContactFiles& files, const ContactIndex& index);

// Replaces the first of `group` (ordinal: the record as read) by `merged` and deletes the
// others; the index follows. Returns the change made, for the window's undo history. Throws as
// EditEntry does.
RecordChange MergeEntries(ContactFiles& files, ContactIndex& index,
                          const std::map<std::size_t, Record>& group, const Record& merged);

}  // namespace tolvane
