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
  if (!info.regular) return kNotPlainFile;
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
  renamed_ = byName_ = false;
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
  renamed_ = byName_ = false;
  FileInfo info;
  bool exists = false;
  if (const int r = FindTarget(path, target_, info, exists)) return r;
  return LinkOrCopy(source, exists ? &info : nullptr);
}

int AtomicReplace::OpenNameAsCopyOf(const std::string& path, const std::string& source) {
  Abandon();
  renamed_ = false;
  byName_ = true;
  // The folder is followed, the name is not: the rename goes over the name in that folder.
  std::string folder;
  if (const int r = Fs().Resolve(DirectoryOf(path), &folder); r < 0) return r;
  const auto slash = path.rfind('/');
  target_ = folder + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
  FileInfo info;
  const int st = Fs().StatLink(target_, &info);
  if (st < 0 && st != -ENOENT) return st;
  const bool plain = st == 0 && info.regular;
  if (plain) {
    if (const int r = Fs().CanWrite(target_)) return r;
  }
  return LinkOrCopy(source, plain ? &info : nullptr);
}

int AtomicReplace::LinkOrCopy(const std::string& source, const FileInfo* there) {
  if (const int r = Fs().Resolve(source, &source_); r < 0) return r;
  if (const int r = Fs().StatPath(source_, &info_); r < 0) return r;
  // A rewrite cut short between its two renames leaves the backup a second name of info.dat:
  // a rename of one name over the other would do nothing, and leave the temporary name.
  if (there && there->device == info_.device && there->inode == info_.inode) return 0;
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
  int r = Fs().Rename(temp_, target_);
  if (r == -EISDIR && byName_) {
    // A directory cannot be renamed over: it goes aside whole, and nothing in it is touched.
    std::string aside;
    r = RenameAside(target_, &aside);
    if (r == 0) r = Fs().Rename(temp_, target_);
  }
  if (r < 0) return r;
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
