#pragma once
// The append itself, for a holder of the folder's exclusive lock; commands append through the
// write transaction (write_transaction.h), which takes the lock and records the outcome.

#include <span>
#include <string>
#include <string_view>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "contacts/record_lines.h"

namespace tolvane {

// Appends one record at the end of info.dat: its marker line, one line per field and the
// notes followed by one line end. info.dat must exist. Throws StorageRefused, before anything
// is opened, for text the file cannot hold, and FileError when a file operation fails; after
// a failure the file holds exactly the bytes it held before.
WriteOutcome AppendRecord(ContactFiles& files, const Record& record);
// Appends several records in that one append: after a failure or a kill at any instant, the
// file holds either all of them or none.
WriteOutcome AppendRecords(ContactFiles& files, std::span<const Record> records);

// Appends records given as EncodeRecord makes them, in one append as AppendRecords does. The
// caller has checked that the file can hold them (storable.h).
WriteOutcome AppendEncoded(ContactFiles& files, std::span<const std::string_view> records);

}  // namespace tolvane
