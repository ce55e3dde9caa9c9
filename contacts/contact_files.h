#pragma once
// The folder of an address book: the contact file info.dat with two handles for the whole run
// (one writes it, the other reads the old file in a rewrite), the folder's lock, and what this program last knew of
// info.dat. Commands open the files only while they work and leave them closed between
// commands.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contacts/folder.h"
#include "contacts/folder_lock.h"
#include "contacts/text_file.h"

namespace tolvane {

// Which file info.dat is and what state it is in: another file, or the same file changed,
// gives another stamp (an in-place change of the same length within the same tick of the
// file system's clock excepted).
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, modifiedNs = 0;

  static FileStamp Of(const FileInfo& info) {
    return {info.device, info.inode, info.size, info.modifiedNs};
  }
  bool known() const { return size >= 0; }
  bool operator==(const FileStamp&) const = default;
};

// Something a command did or found besides its change, which the user is told of.
struct Notice {
  enum class Kind {
    JournalSetAside,  // a note that did not fit the file was renamed info.dat.undo.stale
    JournalStuck,     // a note could be neither applied nor set aside (`code` says why)
    Reloaded,         // the file had been changed by another program: the list was reloaded
    NotFlushed,       // the change was made, but making it lasting failed (`code` says why)
  };
  Kind kind;
  int code = 0;
};

// Besides its change, what a write of info.dat reports: a failure to make the change lasting
// after it was made (0 for none). The change has happened either way.
struct WriteOutcome {
  int flushError = 0;
};

class ContactFiles {
 public:
  // The files live in `directory`; empty means the current directory.
  explicit ContactFiles(std::string directory = {}) : directory_(std::move(directory)) {}
  ~ContactFiles() { ReleaseRetiredBackup(); }
  ContactFiles(const ContactFiles&) = delete;
  ContactFiles& operator=(const ContactFiles&) = delete;

  std::string DataPath() const { return PathOf(kContactFileName); }
  std::string BackupPath() const { return PathOf(kBackupFileName); }
  std::string LockPath() const { return PathOf(kLockFileName); }
  std::string SyncStatePath() const { return PathOf(kSyncStateFileName); }
  std::string Directory() const { return directory_.empty() ? "." : directory_; }
  // Closes both handles without writing anything out, undoing an append or a replace, and
  // releases a retired backup: after a failure nothing of the command is kept open.
  void Abandon() {
    dat.Abandon();
    old.Abandon();
    ReleaseRetiredBackup();
  }
  // The old info.bak that a rewrite put its new backup in place of, held open so that the
  // file system frees its blocks when it is released rather than inside the rename the
  // command waits for. Holding a second one releases the first.
  void HoldRetiredBackup(int fd);
  // Closes the retired backup, if one is held: its blocks are freed now.
  void ReleaseRetiredBackup();
  bool HoldsRetiredBackup() const { return retiredBackup_ >= 0; }
  // The notices gathered since the last call.
  std::vector<Notice> TakeNotices() { return std::exchange(notices, {}); }

  TextFile dat;  // writes info.dat, and reads it for everything but a rewrite
  TextFile old;  // reads info.dat in a rewrite, while dat writes its new contents
  FolderLock lock;
  FileStamp seen;  // info.dat as this program last read or wrote it
  // The last kSeenTailBytes of info.dat as `seen` names it, when they are known: the proof that
  // a file another program appended to still begins with them (index/follow_appends.h).
  std::optional<std::string> seenTail;
  std::chrono::milliseconds lockWait{5000};
  std::vector<Notice> notices;

 private:
  std::string PathOf(const char* name) const {
    return directory_.empty() ? name : directory_ + "/" + name;
  }
  std::string directory_;
  int retiredBackup_ = -1;
};

// Closes `dat` after an append or a replace of info.dat: what the write reports. Throws
// FileError when the change was not made.
WriteOutcome CloseWritten(TextFile& dat);

// What info.dat is now: the unknown stamp when there is none. Throws FileError.
FileStamp CurrentStamp(const ContactFiles& files);
// Whether info.dat is still what files.seen says. A missing file counts as unchanged: the
// command's own open then reports it as the file error it is. Throws FileError.
bool StillAsSeen(const ContactFiles& files);

// Runs `work` on the files; when it fails, both handles are abandoned before the error goes on.
template <typename Work>
auto WithFiles(ContactFiles& files, Work work) {
  try {
    return work();
  } catch (...) {
    files.Abandon();
    throw;
  }
}

// Holds the folder's lock of `kind` for the life of the object. Throws FolderBusy when another
// program keeps it for longer than files.lockWait, and FileError when it cannot be taken.
class LockScope {
 public:
  LockScope(ContactFiles& files, LockKind kind);
  ~LockScope() { files_.lock.Release(); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

 private:
  ContactFiles& files_;
};

// For a holder of the exclusive lock: puts back an append that a killed writer left
// unfinished, or sets aside a note that does not fit, telling of it in files.notices. Throws
// FileError when a note can be neither applied nor set aside: nothing may be written then.
void RecoverInterruptedAppend(ContactFiles& files);

}  // namespace tolvane
