#include "contacts/folder_lock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tolvane {
namespace {

constexpr int kNothingToLock = 1;

}  // namespace

int FolderLock::OpenLockFile(const std::string& path, LockKind kind) {
  // A shared lock needs only reading, so a folder on a read-only medium can still be read.
  int fd = OpenPlainFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd < 0 && kind == LockKind::Shared && (fd == -EROFS || fd == -EACCES)) {
    fd = OpenPlainFile(path, O_RDONLY | O_NOFOLLOW, 0);
    // A folder that may not be written and has no lock file: nobody can write here through
    // Tolvane, so a reader reads without a lock.
    if (fd == -ENOENT) return kNothingToLock;
  }
  if (fd < 0) return fd;
  fd_ = fd;
  return 0;
}

int FolderLock::Acquire(const std::string& path, LockKind kind, std::chrono::milliseconds wait) {
  if (fd_ < 0) {
    const int r = OpenLockFile(path, kind);
    if (r == kNothingToLock) return 0;
    if (r) return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    const int r = Fs().Lock(fd_, kind);
    if (r == 0) {
      held_ = kind;
      return 0;
    }
    if (r != -EAGAIN || std::chrono::steady_clock::now() >= deadline) {
      if (held_ == LockKind::Unlock) Release();
      return r;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

void FolderLock::Release() {
  // Closing the lock file's only descriptor lets go of the lock.
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
  held_ = LockKind::Unlock;
}

}  // namespace tolvane
