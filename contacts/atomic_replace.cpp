#include "contacts/atomic_replace.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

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

int AtomicReplace::OpenAsCopyOf(const std::string& path, const std::string& source) {
  Abandon();
  renamed_ = false;
  FileInfo info;
  bool exists = false;
  if (const int r = FindTarget(path, target_, info, exists)) return r;
  if (const int r = Fs().Resolve(source, &source_); r < 0) return r;
  if (const int r = Fs().StatPath(source_, &info_); r < 0) return r;
  // A rewrite cut short between its two renames leaves the backup a second name of info.dat:
  // a rename of one name over the other would do nothing, and leave the temporary name.
  if (exists && info.device == info_.device && info.inode == info_.inode) return 0;
  if (LinkTempBeside(target_, source_, &temp_) == 0) return 0;
  return CopyBytes(source_, info_.mode);  // whatever kept the link from being made
}

int AtomicReplace::CopyBytes(const std::string& from, unsigned perm) {
  const int fd = CreateTempBeside(target_, perm, &temp_);
  if (fd < 0) return fd;
  fd_ = fd;
  int r = Fs().Chmod(fd_, perm);  // the umask cut the open's bits
  const int in = r < 0 ? r : OpenPlainFile(from, O_RDONLY, 0);
  if (in < 0) {
    Abandon();
    return in;
  }
  std::vector<char> buf(256 * 1024);
  for (long got = 1; r == 0 && got > 0;) {
    got = ReadFully(in, buf.data(), buf.size());
    r = got < 0 ? static_cast<int>(got) : WriteFully(fd_, buf.data(), static_cast<std::size_t>(got));
  }
  if (const int closed = Fs().Close(in); r == 0) r = closed;
  if (r < 0) Abandon();
  return r;
}

int AtomicReplace::Finish() {
  if (fd_ < 0) return 0;  // done already, or a second name: nothing was written
  if (const int r = Fs().Sync(fd_); r < 0) return r;
  if (const int r = Fs().Stat(fd_, &info_); r < 0) return r;
  const int fd = fd_;
  fd_ = -1;  // a failed close still releases the descriptor
  return Fs().Close(fd);
}

int AtomicReplace::Commit(bool syncFolder) {
  if (const int r = Finish(); r < 0) return r;
  if (temp_.empty()) {  // the file already is the new contents
    renamed_ = true;
    return 0;
  }
  if (const int r = Fs().Rename(temp_, target_); r < 0) return r;
  temp_.clear();  // the new file is in place: nothing is left to undo
  renamed_ = true;
  return syncFolder ? SyncDirectory(DirectoryOf(target_)) : 0;
}

void AtomicReplace::Abandon() {
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
  if (!temp_.empty()) Fs().Unlink(temp_);
  temp_.clear();
}

}  // namespace tolvane
