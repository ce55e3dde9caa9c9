#pragma once

#include <span>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"

namespace tolvane {

// Appends one record at the end of info.dat: its marker line, one line per field and the
// notes followed by one line end. info.dat must exist. Throws StorageRefused, before anything
// is opened, for text the file cannot hold, and FileError when a file operation fails; after
// a failure the file holds exactly the bytes it held before. The caller holds the folder's
// exclusive lock.
WriteOutcome AppendRecord(ContactFiles& files, const Record& record);
// Appends several records in that one append: after a failure or a kill at any instant, the
// file holds either all of them or none.
WriteOutcome AppendRecords(ContactFiles& files, std::span<const Record> records);

}  // namespace tolvane
