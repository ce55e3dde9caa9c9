#pragma once
// What the fuzz targets need of the engine beyond its operations: the contact files of the
// scratch directory, and file systems to put in place behind the engine's seam.

#include "contacts/contact_files.h"
#include "contacts/file_system.h"
#include "fuzz/model.h"
#include "tests/support/faulty_fs.h"  // ScopedFileSystem

namespace tolvane::fuzz {

using testing::ScopedFileSystem;

// info.dat and info.bak in the scratch directory, with one handle each for the whole run, as
// the program has them.
inline ContactFiles& ScratchFiles() {
  static ContactFiles files(Scratch());
  return files;
}

// A file system whose reads give at most a set number of bytes at a time, as a pipe or a
// network file system may: the line reader must find the same lines however the bytes come,
// in particular when a CR comes at the end of one read and its LF at the start of the next.
class ShortReads final : public ForwardingFileSystem {
 public:
  explicit ShortReads(std::size_t most) : most_(most) {}
  long Read(int fd, void* buf, std::size_t n) override {
    return ForwardingFileSystem::Read(fd, buf, n < most_ ? n : most_);
  }
  long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    return ForwardingFileSystem::ReadAt(fd, buf, n < most_ ? n : most_, offset);
  }

 private:
  std::size_t most_;
};

}  // namespace tolvane::fuzz
