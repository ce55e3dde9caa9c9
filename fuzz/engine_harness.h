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
class ShortReads final : public FileSystem {
 public:
  explicit ShortReads(std::size_t most) : most_(most), real_(SystemFileSystem()) {}

  long Read(int fd, void* buf, std::size_t n) override { return real_.Read(fd, buf, n < most_ ? n : most_); }

  // Everything else goes straight through.
  int Open(const std::string& p, int f, unsigned m) override { return real_.Open(p, f, m); }
  long Write(int fd, const void* b, std::size_t n) override { return real_.Write(fd, b, n); }
  std::int64_t Seek(int fd, std::int64_t o, int w) override { return real_.Seek(fd, o, w); }
  int Truncate(int fd, std::int64_t n) override { return real_.Truncate(fd, n); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Stat(int fd, FileInfo* i) override { return real_.Stat(fd, i); }
  int StatPath(const std::string& p, FileInfo* i) override { return real_.StatPath(p, i); }
  int Chmod(int fd, unsigned m) override { return real_.Chmod(fd, m); }
  int CanWrite(const std::string& p) override { return real_.CanWrite(p); }
  int Resolve(const std::string& p, std::string* r) override { return real_.Resolve(p, r); }
  int Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
  int Unlink(const std::string& p) override { return real_.Unlink(p); }
  int Close(int fd) override { return real_.Close(fd); }

 private:
  std::size_t most_;
  FileSystem& real_;
};

}  // namespace tolvane::fuzz
