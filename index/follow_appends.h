#pragma once
// Another program's Add, an import or a sync only appends to info.dat: what this program read
// of the file is still there, byte for byte, and the list need only take the new records. A
// change of anything else is a change of what the list shows, and the caller loads it again.

#include "contacts/contact_files.h"
#include "index/contact_index.h"

namespace tolvane {

// The last bytes of the open info.dat `fd`, `size` bytes long, for files.seenTail. Throws
// FileError.
std::string ReadSeenTail(int fd, std::int64_t size, const std::string& path);

// Under a lock that the caller holds: whether info.dat is what files.seen says, or became it
// again by the caller taking another program's appends. An append is taken when the file is the
// same file, longer, with the kept last bytes where they were and followed by whole records on
// lines of their own: their labels join `index` (in file order, after the rest), and files.seen
// names the file as it is now. False, with nothing changed, for any other change. A missing
// file counts as unchanged, as StillAsSeen counts it. Throws FileError.
bool FollowAppends(ContactFiles& files, ContactIndex& index);

}  // namespace tolvane
