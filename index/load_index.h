#pragma once

#include <functional>

#include "contacts/contact_files.h"
#include "index/contact_index.h"
#include "index/scan_labels.h"

namespace tolvane {

// Builds the index from info.dat at start-up. Under the folder's exclusive lock it first puts
// back an append that a killed writer left unfinished (or sets aside a note that does not
// fit), removes the temporary files a killed run left, and creates an empty info.dat when
// there is none; it then reads the file once under a shared lock. Of each record only its
// marker line and label lines are kept. A file error ends the load (FileError), with the
// records read before it kept in the index; a note that cannot be dealt with never stops it.
// On a folder that cannot be written, the file is read without recovery. The file is read by
// several threads at once (scan_labels.h); `options` are for tests that make its ranges small.
void LoadIndex(ContactFiles& files, ContactIndex& index, const LoadOptions& options = {});
// Reads the index from info.dat anew, under a lock that the caller holds; info.dat must exist.
void ReadIndex(ContactFiles& files, ContactIndex& index, const LoadOptions& options = {});
// For readers that must change nothing (the command line): calls `read`, which reads info.dat,
// under the folder's shared lock, with no recovery and no file created but the lock file.
// False, with nothing locked or called, when there is no info.dat. Throws FolderBusy and
// FileError.
bool ReadShared(ContactFiles& files, const std::function<void()>& read);

}  // namespace tolvane
