#pragma once
// The one seam through which every byte of the program passes on its way to or from disk.
// Each call returns a value >= 0 on success and -errno on failure, so that a test can put
// its own FileSystem in place and make any single call fail with a chosen error.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvane {

struct FileInfo {
  std::int64_t size = 0;
  unsigned mode = 0;      // permission bits (07777)
  bool regular = false;   // a plain file, not a directory or a device
  bool directory = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;  // -> fd
  virtual long Read(int fd, void* buf, std::size_t n) = 0;
  virtual long Write(int fd, const void* buf, std::size_t n) = 0;
  virtual std::int64_t Seek(int fd, std::int64_t offset, int whence) = 0;
  virtual int Truncate(int fd, std::int64_t length) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Stat(int fd, FileInfo* info) = 0;
  virtual int StatPath(const std::string& path, FileInfo* info) = 0;  // follows links
  virtual int Chmod(int fd, unsigned mode) = 0;
  virtual int CanWrite(const std::string& path) = 0;  // 0, or -EACCES and the like
  virtual int Resolve(const std::string& path, std::string* real) = 0;  // follows links
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  virtual int Close(int fd) = 0;
};

// The file system in use: the operating system's, unless a test has put another in place.
FileSystem& Fs();
// Puts `fs` in place (nullptr puts the operating system's back) and returns the previous one.
FileSystem* SetFileSystem(FileSystem* fs);
// The operating system's file system, for wrappers that pass calls on to it.
FileSystem& SystemFileSystem();

}  // namespace tolvane
