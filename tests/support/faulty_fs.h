#pragma once
// A file system that passes every call on to the real one, counts the calls, and makes the
// Nth call fail with a chosen error. Install it with ScopedFileSystem.

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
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

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  // Fails call number `n` (1-based) with `err`; 0 fails nothing.
  void FailCall(long n, int err) {
    failAt_ = n;
    err_ = err;
  }
  // Fails the first Open of a path whose last part is `name` with `err`.
  void FailOpenOf(std::string name, int err) {
    failOpenOf_ = "/" + std::move(name);
    err_ = err;
  }
  // Every Link fails with `err`, as on a file system without hard links; 0 lets them through.
  void RefuseLinks(int err) { refuseLinks_ = err; }
  long calls() const { return calls_; }
  bool failed() const { return failed_; }
  const std::string& failedCall() const { return failedName_; }
  // File descriptors opened and not yet closed.
  const std::vector<int>& openFds() const { return open_; }
  // The names of the calls made, in order ("Open", "Read", ...).
  const std::vector<std::string>& log() const { return log_; }
  // For each call, the last part of the path it was about ("info.dat", "info.lck", ...).
  const std::vector<std::string>& targets() const { return targets_; }
  void ResetCounts() {
    calls_ = 0;
    failed_ = false;
    log_.clear();
    targets_.clear();
  }

  int Open(const std::string& path, int flags, unsigned mode) override {
    if (Fail("Open", path)) return -err_;
    if (!failOpenOf_.empty() && path.ends_with(failOpenOf_)) {
      failOpenOf_.clear();
      ++injectedFailures.count;
      failed_ = true;
      failedName_ = "Open";
      return -err_;
    }
    const int fd = real().Open(path, flags, mode);
    if (fd >= 0) {
      open_.push_back(fd);
      fds_[fd] = path;
    }
    return fd;
  }
  long Read(int fd, void* buf, std::size_t n) override {
    return Fail("Read", fds_[fd]) ? -err_ : real().Read(fd, buf, n);
  }
  // The load reads from several threads at once: its calls are counted one at a time.
  long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    {
      const std::lock_guard<std::mutex> hold(readAtMutex_);
      if (Fail("ReadAt", fds_[fd])) return -err_;
    }
    return real().ReadAt(fd, buf, n, offset);
  }
  long Write(int fd, const void* buf, std::size_t n) override {
    return Fail("Write", fds_[fd]) ? -err_ : real().Write(fd, buf, n);
  }
  std::int64_t Seek(int fd, std::int64_t offset, int whence) override {
    return Fail("Seek", fds_[fd]) ? -err_ : real().Seek(fd, offset, whence);
  }
  int Truncate(int fd, std::int64_t length) override {
    return Fail("Truncate", fds_[fd]) ? -err_ : real().Truncate(fd, length);
  }
  int Sync(int fd) override { return Fail("Sync", fds_[fd]) ? -err_ : real().Sync(fd); }
  int Stat(int fd, FileInfo* info) override { return Fail("Stat", fds_[fd]) ? -err_ : real().Stat(fd, info); }
  int StatPath(const std::string& path, FileInfo* info) override {
    return Fail("StatPath", path) ? -err_ : real().StatPath(path, info);
  }
  int StatLink(const std::string& path, FileInfo* info) override {
    return Fail("StatLink", path) ? -err_ : real().StatLink(path, info);
  }
  int Chmod(int fd, unsigned mode) override { return Fail("Chmod", fds_[fd]) ? -err_ : real().Chmod(fd, mode); }
  int CanWrite(const std::string& path) override {
    return Fail("CanWrite", path) ? -err_ : real().CanWrite(path);
  }
  int Resolve(const std::string& path, std::string* resolved) override {
    return Fail("Resolve", path) ? -err_ : real().Resolve(path, resolved);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fail("Rename", from) ? -err_ : real().Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    if (Fail("Link", from)) return -err_;
    return refuseLinks_ ? -refuseLinks_ : real().Link(from, to);
  }
  int Unlink(const std::string& path) override {
    return Fail("Unlink", path) ? -err_ : real().Unlink(path);
  }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return Fail("ListDirectory", path) ? -err_ : real().ListDirectory(path, names);
  }
  int Lock(int fd, LockKind kind) override { return Fail("Lock", fds_[fd]) ? -err_ : real().Lock(fd, kind); }
  int StartWriteback(int fd, std::int64_t offset, std::int64_t n) override {
    return Fail("StartWriteback", fds_[fd]) ? -err_ : real().StartWriteback(fd, offset, n);
  }
  int Close(int fd) override {
    // Like the system's close, a failed close still releases the descriptor.
    std::erase(open_, fd);
    const std::string path = fds_[fd];
    fds_.erase(fd);
    const int r = real().Close(fd);
    return Fail("Close", path) ? -err_ : r;
  }

 private:
  static FileSystem& real() { return SystemFileSystem(); }
  bool Fail(const char* name, const std::string& path) {
    ++calls_;
    log_.emplace_back(name);
    const auto slash = path.rfind('/');
    targets_.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    if (calls_ != failAt_) return false;
    ++injectedFailures.count;
    failed_ = true;
    failedName_ = name;
    return true;
  }

  long calls_ = 0, failAt_ = 0;
  int err_ = EIO;
  int refuseLinks_ = 0;
  bool failed_ = false;
  std::string failedName_;
  std::string failOpenOf_;
  std::vector<int> open_;
  std::vector<std::string> log_, targets_;
  std::map<int, std::string> fds_;
  std::mutex readAtMutex_;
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
