#pragma once

#include "contacts/contact_files.h"
#include "index/contact_index.h"

namespace tolvane {

// Builds the index from info.dat at start-up, creating an empty info.dat when there is none.
// Reads the file once; of each record only its marker line and label lines are kept. A file
// error ends the load (FileError), with the records read before it kept in the index.
void LoadIndex(ContactFiles& files, ContactIndex& index);

}  // namespace tolvane
