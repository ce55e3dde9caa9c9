#pragma once
// The file work of the commands Add, Delete, Edit and View, shared by the desktop program and
// every other caller of the engine. The writers go through the write transaction
// (contacts/write_transaction.h): the exclusive lock, an append that a killed writer left
// unfinished put back, info.dat made sure to be still the file, in the state, that the index
// was built from; then the file work, and only then the change of the index. The reader takes
// the shared lock and makes the same check. Nothing is held between calls.
//
// A file that another program changed since the index was built raises IndexMismatch with
// nothing written (the caller loads the index again); only Add goes on, after loading the
// index again under the lock, since appending is right whatever the file holds. Besides
// these, the errors are FileError, FolderBusy and StorageRefused; notices go to
// files.notices.

#include <cstddef>
#include <optional>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "entries/undo_history.h"
#include "index/contact_index.h"

namespace tolvane {

// Each gives the change it made, for the window's undo history.
RecordChange AddEntry(ContactFiles& files, ContactIndex& index, const Record& record);
RecordChange DeleteEntry(ContactFiles& files, ContactIndex& index, std::size_t k);
RecordChange EditEntry(ContactFiles& files, ContactIndex& index, std::size_t k, const Record& record);
// Record k as View and Edit show it (FetchRecord, under the shared lock, after the check that
// info.dat is still as the index knows it); nothing for a record of no known kind.
// Another program's appends are taken into `index` first (FollowAppends).
std::optional<Record> LockAndFetchRecord(ContactFiles& files, ContactIndex& index, std::size_t k);

}  // namespace tolvane
