#include "contacts/atomic_replace.h"

#include <cerrno>

#include "contacts/folder.h"

namespace tolvane {

int AtomicReplace::FindTarget(const std::string& path, std::string& target, FileInfo& info,
                              bool& exists) {
  std::string real;
  if (const int r = Fs().Resolve(path, &real); r == 0) {
    target = real;
  } else if (r == -ENOENT) {
    target = path;  // no file yet: Commit creates it
  } else {
    return r;
  }
  const int st = Fs().StatPath(target, &info);
  if (st < 0 && st != -ENOENT) return st;
  exists = st == 0;
  if (!exists) return 0;
  // Only a plain file is put in place of: never a directory, nor a device behind a link.
  if (info.directory) return -EISDIR;
  if (!info.regular) return -EACCES;
  return Fs().CanWrite(target);
}

int AtomicReplace::CheckReplaceable(const std::string& path) {
  std::string target;
  FileInfo info;
  bool exists = false;
  return FindTarget(path, target, info, exists);
}

int AtomicReplace::Open(const std::string& path) {
  Abandon();
  renamed_ = false;
  FileInfo info;
  bool exists = false;
  if (const int r = FindTarget(path, target_, info, exists)) return r;
  const unsigned perm = exists ? info.mode : 0666;
  const int fd = CreateTempBeside(target_, perm, &temp_);
  if (fd < 0) return fd;
  fd_ = fd;
  if (exists) {
    // The open's mode is cut by the umask; the file's own bits are wanted.
    if (const int r = Fs().Chmod(fd_, info.mode); r < 0) {
      Abandon();
      return r;
    }
  }
  return 0;
}

int AtomicReplace::Commit() {
  if (const int r = Fs().Sync(fd_); r < 0) return r;
  if (const int r = Fs().Stat(fd_, &info_); r < 0) return r;
  const int fd = fd_;
  fd_ = -1;  // a failed close still releases the descriptor
  if (const int r = Fs().Close(fd); r < 0) return r;
  if (const int r = Fs().Rename(temp_, target_); r < 0) return r;
  temp_.clear();  // the new file is in place: nothing is left to undo
  renamed_ = true;
  return SyncDirectory(DirectoryOf(target_));
}

void AtomicReplace::Abandon() {
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
  if (!temp_.empty()) Fs().Unlink(temp_);
  temp_.clear();
}

}  // namespace tolvane
