#pragma once
// Reading every record of info.dat for a command that changes nothing.

#include <cstddef>
#include <functional>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "index/contact_index.h"

namespace tolvane {

// Calls `visit` for each record in file order, with its ordinal (from 1), the kind digit of
// its marker line and the record (nullptr for one of no known kind), under the folder's
// shared lock; `index` receives every record's label, sorted as the desktop's list is. False,
// with the index empty, when there is no info.dat.
bool ReadEntries(ContactFiles& files, ContactIndex& index,
                 const std::function<void(std::size_t k, char digit, const Record* record)>& visit);

// The name of a kind digit's kind: Person, Company, Site, or unknown.
const char* KindName(char digit);

}  // namespace tolvane
