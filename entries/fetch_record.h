#pragma once

#include <cstddef>
#include <optional>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "index/contact_index.h"

namespace tolvane {

// Reads record k for View and Edit, the same way for both, under a lock the caller holds
// (LockAndFetchRecord in entry_operations.h takes it): LocateRecord, ReadFixedFields and
// ReadNotes, then info.dat is closed. Gives nothing when the record's kind digit is none of
// "1", "2", "3". Throws IndexMismatch when the record found is not the one the index names
// (its label differs from table entry k; a record of no known kind has the empty label), and
// FileError when a file operation fails.
std::optional<Record> FetchRecord(ContactFiles& files, const ContactIndex& index, std::size_t k);

}  // namespace tolvane
