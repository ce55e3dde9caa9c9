#pragma once
// Several records changed and deleted in one rewrite of info.dat, as the Delete and Edit
// commands' rewrite (contacts/rewrite.h) makes one change: info.dat is written anew beside
// itself, the old file becomes info.bak by the same rule (KeepOldAsBackup), and the new one is
// put in place only once complete and on disk. A failure or a kill at any instant leaves
// info.dat as it was or with every change made.

#include <cstddef>
#include <map>
#include <optional>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"

namespace tolvane {

// Record k (from 1) of each entry is replaced by its record, or left out for nothing. The file
// must hold `count` records. The caller holds the exclusive lock and has checked that the
// records can be stored. Throws FileError, and IndexMismatch when the file does not hold
// `count` records.
WriteOutcome RewriteRecords(ContactFiles& files, std::size_t count,
                            const std::map<std::size_t, std::optional<Record>>& changes);

}  // namespace tolvane
