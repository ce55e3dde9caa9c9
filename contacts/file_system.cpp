#include "contacts/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "contacts/file_error.h"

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
  info->owner = st.st_uid;
  info->regular = S_ISREG(st.st_mode);
  info->directory = S_ISDIR(st.st_mode);
  info->symlink = S_ISLNK(st.st_mode);
  info->device = st.st_dev;
  info->inode = st.st_ino;
  info->modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override {
    return static_cast<int>(Retrying([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }));
  }
  long Read(int fd, void* buf, std::size_t n) override {
    return Retrying([&] { return ::read(fd, buf, n); });
  }
  long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) override {
    return Retrying([&] { return ::pread(fd, buf, n, static_cast<off_t>(offset)); });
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
  int StartWriteback(int fd, std::int64_t offset, std::int64_t n) override {
#ifdef SYNC_FILE_RANGE_WRITE
    return static_cast<int>(
        Retrying([&] { return ::sync_file_range(fd, offset, n, SYNC_FILE_RANGE_WRITE); }));
#else
    (void)fd, (void)offset, (void)n;
    return 0;  // nothing to start: the Sync writes it all
#endif
  }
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
  int StatLink(const std::string& path, FileInfo* info) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) < 0) return -errno;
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
  int Link(const std::string& from, const std::string& to) override {
    return static_cast<int>(Result(::link(from.c_str(), to.c_str())));
  }
  int Unlink(const std::string& path) override {
    return static_cast<int>(Result(::unlink(path.c_str())));
  }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return -errno;
    names->clear();
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) names->emplace_back(entry->d_name);
    const int err = errno;
    ::closedir(dir);
    return err ? -err : 0;
  }
  int Lock(int fd, LockKind kind) override {
    struct flock lock {};
    lock.l_type = kind == LockKind::Exclusive ? F_WRLCK : kind == LockKind::Shared ? F_RDLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;  // l_start 0 and l_len 0: the whole file
    const long r = Retrying([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); });
    return static_cast<int>(r == -EACCES ? -EAGAIN : r);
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

int ForwardingFileSystem::Open(const std::string& path, int flags, unsigned mode) {
  return SystemFileSystem().Open(path, flags, mode);
}
long ForwardingFileSystem::Read(int fd, void* buf, std::size_t n) {
  return SystemFileSystem().Read(fd, buf, n);
}
long ForwardingFileSystem::ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) {
  return SystemFileSystem().ReadAt(fd, buf, n, offset);
}
long ForwardingFileSystem::Write(int fd, const void* buf, std::size_t n) {
  return SystemFileSystem().Write(fd, buf, n);
}
std::int64_t ForwardingFileSystem::Seek(int fd, std::int64_t offset, int whence) {
  return SystemFileSystem().Seek(fd, offset, whence);
}
int ForwardingFileSystem::Truncate(int fd, std::int64_t length) {
  return SystemFileSystem().Truncate(fd, length);
}
int ForwardingFileSystem::Sync(int fd) { return SystemFileSystem().Sync(fd); }
int ForwardingFileSystem::StartWriteback(int fd, std::int64_t offset, std::int64_t n) {
  return SystemFileSystem().StartWriteback(fd, offset, n);
}
int ForwardingFileSystem::Stat(int fd, FileInfo* info) { return SystemFileSystem().Stat(fd, info); }
int ForwardingFileSystem::StatPath(const std::string& path, FileInfo* info) {
  return SystemFileSystem().StatPath(path, info);
}
int ForwardingFileSystem::StatLink(const std::string& path, FileInfo* info) {
  return SystemFileSystem().StatLink(path, info);
}
int ForwardingFileSystem::Chmod(int fd, unsigned mode) { return SystemFileSystem().Chmod(fd, mode); }
int ForwardingFileSystem::CanWrite(const std::string& path) {
  return SystemFileSystem().CanWrite(path);
}
int ForwardingFileSystem::Resolve(const std::string& path, std::string* real) {
  return SystemFileSystem().Resolve(path, real);
}
int ForwardingFileSystem::Rename(const std::string& from, const std::string& to) {
  return SystemFileSystem().Rename(from, to);
}
int ForwardingFileSystem::Link(const std::string& from, const std::string& to) {
  return SystemFileSystem().Link(from, to);
}
int ForwardingFileSystem::Unlink(const std::string& path) { return SystemFileSystem().Unlink(path); }
int ForwardingFileSystem::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  return SystemFileSystem().ListDirectory(path, names);
}
int ForwardingFileSystem::Lock(int fd, LockKind kind) { return SystemFileSystem().Lock(fd, kind); }
int ForwardingFileSystem::Close(int fd) { return SystemFileSystem().Close(fd); }

int OpenPlainFile(const std::string& path, int flags, unsigned mode, FileInfo* info) {
  const int fd = Fs().Open(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd == -ENXIO) return kNotPlainFile;  // a socket, or a device without its driver
  if (fd < 0) return fd;
  FileInfo seen;
  int err = Fs().Stat(fd, &seen);
  if (!err && !seen.regular) err = seen.directory ? -EISDIR : kNotPlainFile;
  if (err) {
    Fs().Close(fd);
    return err;
  }
  if (info) *info = seen;
  return fd;
}

long ReadFully(int fd, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const long r = Fs().Read(fd, buf + got, n - got);
    if (r < 0) return r;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<long>(got);
}

int WriteFully(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const long r = Fs().Write(fd, data, n);
    if (r < 0) return static_cast<int>(r);
    if (r == 0) return -EIO;
    data += r;
    n -= static_cast<std::size_t>(r);
  }
  return 0;
}

int SyncDirectory(const std::string& dir) {
  const int fd = Fs().Open(dir, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return fd;
  const int synced = Fs().Sync(fd);
  const int closed = Fs().Close(fd);
  return synced < 0 ? synced : closed < 0 ? closed : 0;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace tolvane
