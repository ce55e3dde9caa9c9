#pragma once
// The conventions of a folder that holds an address book, written down once.
//
//   info.dat             the contact file
//   info.bak             the contact file as it was before the last Delete or Edit
//   info.lck             the lock file: never renamed or removed. A writer (Add, Delete, Edit,
//                        an import) holds an exclusive lock on it for its whole
//                        read-check-write; the start-up load and View hold a shared one while
//                        they read. The locks are open-file-description locks (fcntl
//                        F_OFD_SETLK) on the whole file, so they go with the process that holds
//                        them: a writer that is killed holds nothing.
//   info.dat.undo        the note an Add leaves while it appends (append_journal.h)
//   info.dat.undo.stale  a note that did not fit the file it was found beside, set aside
//   info.syn             the state of the last sync with a CardDAV server
//   info.syn.lck         held by a sync for its whole run, so that one sync of the folder
//                        runs at a time; the other commands never take it
//   NAME.tmp-XXXXXXXXXXXXXXXX
//                        a file being written, or a second name of info.dat, to be renamed
//                        over NAME; X are 16 random hexadecimal digits, so no two writers
//                        share one
//   NAME.aside-XXXXXXXXXXXXXXXX
//                        a directory that stood where the file NAME goes, renamed aside
//                        whole so that the file can take its name
//
// Programs that do not take the lock may read the files at any time, and may change info.dat
// while no Tolvane command is writing; Tolvane notices such a change at its next command.

#include <string>
#include <string_view>

#include "contacts/file_error.h"

namespace tolvane {

inline constexpr char kContactFileName[] = "info.dat";
inline constexpr char kBackupFileName[] = "info.bak";
inline constexpr char kLockFileName[] = "info.lck";
inline constexpr char kSyncStateFileName[] = "info.syn";
inline constexpr char kSyncLockFileName[] = "info.syn.lck";

inline std::string JournalPathOf(const std::string& dataPath) { return dataPath + ".undo"; }
inline std::string StaleJournalPathOf(const std::string& dataPath) { return dataPath + ".undo.stale"; }

// Creates a new, empty temporary file beside `path` with O_EXCL and O_NOFOLLOW, with the
// permission bits `perm`: its descriptor, or -errno. `*temp` receives its name.
int CreateTempBeside(const std::string& path, unsigned perm, std::string* temp);
// Gives the file `source` (a link itself is not followed) a second, temporary name beside
// `path`: 0 or -errno, as the file system tells it when it has no hard links. `*temp` receives
// the name.
int LinkTempBeside(const std::string& path, const std::string& source, std::string* temp);
// Renames whatever is at `path` (a link is not followed) to a new name NAME.aside-X... beside
// it, for a thing that stands where a file of the folder goes and may not be removed: 0 or
// -errno. `*aside` receives the name.
int RenameAside(const std::string& path, std::string* aside);
// Whether `name` is a temporary name that the two above make for a file named `base`.
bool IsTempNameFor(std::string_view name, std::string_view base);
// Removes the temporary files that a killed run left in `dir` beside the files of the
// folder: regular files only, of our own pattern (of a second name of info.dat only the name
// goes). Only a holder of the exclusive lock may call it, since no other writer is then alive.
void RemoveLeftoverTemps(const std::string& dir);

// The file of the folder `dir` that `path` is or would become: info.dat, info.bak, info.lck,
// info.syn or a note of an append, by its name in that folder, through a symbolic link, or as
// a second (hard) link of it. Empty when `path` is none of them. A file the user names for
// output must never be one of these.
std::string OwnFileAt(const std::string& dir, const std::string& path);

// A file named for output that is one of the folder's own files; nothing was written.
class OwnFileRefused : public FileError {
 public:
  OwnFileRefused(std::string path, std::string own);
  // The own file's name: info.dat, info.bak, ...
  const std::string& own() const { return own_; }

 private:
  std::string own_;
};

// Throws OwnFileRefused when `path` is one of the own files of the folder `dir`.
void RequireNotOwnFile(const std::string& dir, const std::string& path);

}  // namespace tolvane
