#pragma once
// Every record of info.dat in file order, whole: for export, search and the duplicate test of
// an import, read in blocks (record_blocks.h) by the one reader of records (record_reader.h).

#include <cstddef>
#include <functional>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"

namespace tolvane {

// Calls `visit` with each record's ordinal (from 1), the kind digit of its marker line (0 when
// it has none), and the record itself, or nullptr for a record of no known kind. The caller
// holds the folder's lock; info.dat must exist. Throws FileError. Each record is held only
// while `visit` runs.
void WalkRecords(ContactFiles& files,
                 const std::function<void(std::size_t k, char digit, const Record* record)>& visit);

}  // namespace tolvane
