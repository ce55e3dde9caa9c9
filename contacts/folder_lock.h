#pragma once
// The folder's lock: one writer at a time, or any number of readers (see folder.h).

#include <chrono>
#include <string>

#include "contacts/error.h"
#include "contacts/file_system.h"

namespace tolvane {

// Another program held the lock for longer than a command waits. Nothing has been changed.
class FolderBusy : public Error {
 public:
  FolderBusy() : Error(ErrorKind::FolderBusy, "another program is changing the contact file") {}
};

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes a lock of `kind` on the lock file `path` (created when missing), waiting up to
  // `wait` while another holder keeps a lock that conflicts. A lock already held by this
  // object is changed to `kind` in one step. 0, -EAGAIN when the wait ran out, or -errno.
  // A shared lock in a folder that may not be written and has no lock file is not taken, and
  // gives 0: nobody can write there through Tolvane.
  int Acquire(const std::string& path, LockKind kind, std::chrono::milliseconds wait);
  void Release();
  LockKind held() const { return held_; }

 private:
  int OpenLockFile(const std::string& path, LockKind kind);

  int fd_ = -1;
  LockKind held_ = LockKind::Unlock;
};

}  // namespace tolvane
