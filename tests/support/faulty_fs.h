#pragma once
// A file system that passes every call on to the real one, counts the calls, and makes the
// Nth call fail with a chosen error. Install it with ScopedFileSystem.

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "contacts/file_system.h"

namespace tolvane::testing {

// How many calls were made to fail in this process, told when it ends.
struct InjectedFailures {
  long count = 0;
  ~InjectedFailures() {
    if (count) std::fprintf(stderr, "file-system calls made to fail: %ld\n", count);
  }
};
inline InjectedFailures injectedFailures;

class FaultyFileSystem : public FileSystem {
 public:
  // Fails call number `n` (1-based) with `err`; 0 fails nothing.
  void FailCall(long n, int err) {
    failAt_ = n;
    err_ = err;
  }
  long calls() const { return calls_; }
  bool failed() const { return failed_; }
  const std::string& failedCall() const { return failedName_; }
  // File descriptors opened and not yet closed.
  const std::vector<int>& openFds() const { return open_; }
  // The names of the calls made, in order ("Open", "Read", ...).
  const std::vector<std::string>& log() const { return log_; }
  void ResetCounts() {
    calls_ = 0;
    failed_ = false;
    log_.clear();
  }

  int Open(const std::string& path, int flags, unsigned mode) override {
    if (Fail("Open")) return -err_;
    const int fd = real().Open(path, flags, mode);
    if (fd >= 0) open_.push_back(fd);
    return fd;
  }
  long Read(int fd, void* buf, std::size_t n) override {
    return Fail("Read") ? -err_ : real().Read(fd, buf, n);
  }
  long Write(int fd, const void* buf, std::size_t n) override {
    return Fail("Write") ? -err_ : real().Write(fd, buf, n);
  }
  std::int64_t Seek(int fd, std::int64_t offset, int whence) override {
    return Fail("Seek") ? -err_ : real().Seek(fd, offset, whence);
  }
  int Truncate(int fd, std::int64_t length) override {
    return Fail("Truncate") ? -err_ : real().Truncate(fd, length);
  }
  int Sync(int fd) override { return Fail("Sync") ? -err_ : real().Sync(fd); }
  int Stat(int fd, FileInfo* info) override { return Fail("Stat") ? -err_ : real().Stat(fd, info); }
  int StatPath(const std::string& path, FileInfo* info) override {
    return Fail("StatPath") ? -err_ : real().StatPath(path, info);
  }
  int Chmod(int fd, unsigned mode) override { return Fail("Chmod") ? -err_ : real().Chmod(fd, mode); }
  int CanWrite(const std::string& path) override {
    return Fail("CanWrite") ? -err_ : real().CanWrite(path);
  }
  int Resolve(const std::string& path, std::string* resolved) override {
    return Fail("Resolve") ? -err_ : real().Resolve(path, resolved);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fail("Rename") ? -err_ : real().Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    return Fail("Unlink") ? -err_ : real().Unlink(path);
  }
  int Close(int fd) override {
    // Like the system's close, a failed close still releases the descriptor.
    std::erase(open_, fd);
    const int r = real().Close(fd);
    return Fail("Close") ? -err_ : r;
  }

 private:
  static FileSystem& real() { return SystemFileSystem(); }
  bool Fail(const char* name) {
    ++calls_;
    log_.emplace_back(name);
    if (calls_ != failAt_) return false;
    ++injectedFailures.count;
    failed_ = true;
    failedName_ = name;
    return true;
  }

  long calls_ = 0, failAt_ = 0;
  int err_ = EIO;
  bool failed_ = false;
  std::string failedName_;
  std::vector<int> open_;
  std::vector<std::string> log_;
};

// Puts a file system in place for the lifetime of the object.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs) : previous_(SetFileSystem(fs)) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

}  // namespace tolvane::testing
