#pragma once
// New contents for a file, written to a temporary file of a unique name beside it (beside the
// target of a symbolic link, which stays a link) and put in its place by one rename once they
// are complete and on disk, keeping the file's permission bits. Until the rename the file is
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
  int fd() const { return fd_; }
  // Flushes the temporary file to disk, renames it over the file and makes the rename lasting.
  // 0 or -errno; renamed() tells whether the rename was made, so that a failure to flush the
  // folder afterwards is a change that happened.
  int Commit();
  bool renamed() const { return renamed_; }
  // What the new file is, read after its last byte reached the disk.
  const FileInfo& committedInfo() const { return info_; }
  // Closes and removes the temporary file, leaving the file as it was.
  void Abandon();

 private:
  static int FindTarget(const std::string& path, std::string& target, FileInfo& info, bool& exists);

  int fd_ = -1;
  std::string target_, temp_;
  bool renamed_ = false;
  FileInfo info_;
};

}  // namespace tolvane
