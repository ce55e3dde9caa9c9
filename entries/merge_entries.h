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
#include "index/contact_index.h"

namespace tolvane {

// Every record of info.dat in file order (record k at k - 1), nothing for one of no known
// kind, under the shared lock, after the check that info.dat is still as the index knows it
// (IndexMismatch otherwise).
std::vector<std::optional<Record>> ReadAllRecords(ContactFiles& files, const ContactIndex& index);

// A change to records, by their ordinals in the file before it: each record as it was, and
// what became of it (its new record, or nothing for one deleted). Enough to make it again, or
// to take it back.
struct RecordsChange {
  std::map<std::size_t, Record> before;
  RecordChanges after;
};

// Replaces the first of `group` (ordinal: the record as read) by `merged` and deletes the
// others; the index follows. Returns the change made. Throws as EditEntry does.
RecordsChange MergeEntries(ContactFiles& files, ContactIndex& index,
                           const std::map<std::size_t, Record>& group, const Record& merged);

}  // namespace tolvane
