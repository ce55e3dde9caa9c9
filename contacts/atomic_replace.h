#pragma once
// New contents for a file, written to a temporary file of a unique name beside it (beside the
// target of a symbolic link, which stays a link), or another file given a second name there,
// and put in its place by one rename once they are complete and on disk. Written contents
// keep the file's permission bits; another file keeps its own. Until the rename the file is
// untouched; after it the change has happened, whatever fails later.

#include <string>

#include "contacts/file_system.h"

namespace tolvane {

class AtomicReplace {
 public:
  AtomicReplace() = default;
  ~AtomicReplace() { Abandon(); }
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;

  // Whether `path` could be replaced: it is a plain file that may be written, or it does not
  // exist yet. Nothing is opened or changed. 0 or -errno.
  static int CheckReplaceable(const std::string& path);

  // Creates the temporary file for new contents of `path`: 0 or -errno.
  int Open(const std::string& path);
  // New contents of `path` that are the file `source` (followed through links) as it is now:
  // a second name of that very file, or where the file system gives none, a copy of its bytes
  // with its permission bits. Nothing is made when `path` already is that file. 0 or -errno.
  int OpenAsCopyOf(const std::string& path, const std::string& source);
  // The same for the name `path` itself, which is never followed or opened: a symbolic link,
  // a FIFO or a plain file standing there is replaced by the rename, and a directory is first
  // renamed aside whole (RenameAside in folder.h), so that afterwards `path` is a plain file
  // in its own folder, whatever stood there. Nothing is made when `path` is a plain file that
  // already is `source`. 0 or -errno.
  int OpenNameAsCopyOf(const std::string& path, const std::string& source);
  int fd() const { return fd_; }
  // Flushes the temporary file to disk and closes it, ready to be renamed: 0 or -errno.
  // Commit does it when it has not been done.
  int Finish();
  // Finish, then renames the temporary file over the file and makes the rename lasting.
  // 0 or -errno; renamed() tells whether the rename was made, so that a failure to flush the
  // folder afterwards is a change that happened. `syncFolder` false leaves the flush of the
  // folder to a later commit in the same folder.
  int Commit(bool syncFolder = true);
  bool renamed() const { return renamed_; }
  // What the new file is, read after its last byte reached the disk.
  const FileInfo& committedInfo() const { return info_; }
  // After OpenAsCopyOf: whether the file and `source` lie in one folder, so that one flush of
  // the folder makes the renames of both lasting.
  bool BesideSource() const { return DirectoryOf(target_) == DirectoryOf(source_); }
  // Closes and removes the temporary file, leaving the file as it was.
  void Abandon();

 private:
  static int FindTarget(const std::string& path, std::string& target, FileInfo& info, bool& exists);
  // Finishes either OpenAsCopyOf once the target is found; `there` is the plain file in its
  // place, or nothing.
  int LinkOrCopy(const std::string& source, const FileInfo* there);
  int CopyBytes(const std::string& from, unsigned perm);

  int fd_ = -1;
  std::string target_, temp_, source_;
  bool renamed_ = false;
  bool byName_ = false;  // the target is a name that is never followed
  FileInfo info_;
};

}  // namespace tolvane
