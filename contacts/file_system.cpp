#include "contacts/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

long Result(long r) { return r < 0 ? -errno : r; }

// Retries a call that a signal interrupted before it did anything.
template <typename Call>
long Retrying(Call call) {
  long r;
  do r = call();
  while (r < 0 && errno == EINTR);
  return Result(r);
}

void Fill(const struct stat& st, FileInfo* info) {
  info->size = st.st_size;
  info->mode = st.st_mode & 07777;
  info->regular = S_ISREG(st.st_mode);
  info->directory = S_ISDIR(st.st_mode);
}

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    return static_cast<int>(Retrying([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
  }
  long Read(int fd, void* buf, std::size_t n) override {
    return Retrying([&] { return ::read(fd, buf, n); });
  }
  long Write(int fd, const void* buf, std::size_t n) override {
    return Retrying([&] { return ::write(fd, buf, n); });
  }
  std::int64_t Seek(int fd, std::int64_t offset, int whence) override {
    return Result(::lseek(fd, offset, whence));
  }
  int Truncate(int fd, std::int64_t length) override {
    return static_cast<int>(Retrying([&] { return ::ftruncate(fd, length); }));
  }
  int Sync(int fd) override { return static_cast<int>(Retrying([&] { return ::fsync(fd); })); }
  int Stat(int fd, FileInfo* info) override {
    struct stat st;
    if (::fstat(fd, &st) < 0) return -errno;
    Fill(st, info);
    return 0;
  }
  int StatPath(const std::string& path, FileInfo* info) override {
    struct stat st;
    if (::stat(path.c_str(), &st) < 0) return -errno;
    Fill(st, info);
    return 0;
  }
  int Chmod(int fd, unsigned mode) override { return static_cast<int>(Result(::fchmod(fd, mode))); }
  int CanWrite(const std::string& path) override {
    return static_cast<int>(Result(::access(path.c_str(), W_OK)));
  }
  int Resolve(const std::string& path, std::string* real) override {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return -errno;
    *real = buf;
    return 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return static_cast<int>(Result(::rename(from.c_str(), to.c_str())));
  }
  int Unlink(const std::string& path) override {
    return static_cast<int>(Result(::unlink(path.c_str())));
  }
  int Close(int fd) override {
    // A close that a signal interrupts has still released the descriptor: never retry it.
    return static_cast<int>(Result(::close(fd)));
  }
};

FileSystem* current = nullptr;

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem system;
  return system;
}

FileSystem& Fs() { return current ? *current : SystemFileSystem(); }

FileSystem* SetFileSystem(FileSystem* fs) {
  FileSystem* previous = current;
  current = fs;
  return previous;
}

}  // namespace tolvane
