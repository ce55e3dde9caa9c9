#pragma once
// The one seam through which every byte of the program passes on its way to or from disk.
//
// Error codes, here and in every layer above: a call returns a value >= 0 on success and
// -errno on failure, so that a test can put its own FileSystem in place and make any single
// call fail with a chosen error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

struct FileInfo {
  std::int64_t size = 0;
  unsigned mode = 0;      // permission bits (07777)
  unsigned owner = 0;     // the owner's user id
  bool regular = false;   // a plain file, not a directory, a device, a FIFO or a socket
  bool directory = false;
  bool symlink = false;   // only from StatLink
  std::uint64_t device = 0, inode = 0;
  std::int64_t modifiedNs = 0;  // the modification time in nanoseconds since the epoch
};

enum class LockKind { Unlock, Shared, Exclusive };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, unsigned mode) = 0;  // -> fd
  virtual long Read(int fd, void* buf, std::size_t n) = 0;
  // Reads at `offset` without moving the descriptor's position, so that several threads can
  // read one file at once: the count (0 at the end), or -errno.
  virtual long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) = 0;
  virtual long Write(int fd, const void* buf, std::size_t n) = 0;
  virtual std::int64_t Seek(int fd, std::int64_t offset, int whence) = 0;
  virtual int Truncate(int fd, std::int64_t length) = 0;
  virtual int Sync(int fd) = 0;
  // Starts writing [offset, offset + n) of the file out to disk without waiting for it, so that
  // a later Sync has less left to wait for. Only a hint: it makes nothing lasting, and a
  // failure of it changes nothing.
  virtual int StartWriteback(int fd, std::int64_t offset, std::int64_t n) = 0;
  // How many bytes a long write writes before it asks for them to go to disk at once, while it
  // writes on: its flush then waits for little more than the last of them.
  static constexpr std::int64_t kWriteBehind = 8 * 1024 * 1024;
  virtual int Stat(int fd, FileInfo* info) = 0;
  virtual int StatPath(const std::string& path, FileInfo* info) = 0;  // follows links
  virtual int StatLink(const std::string& path, FileInfo* info) = 0;  // the link itself
  virtual int Chmod(int fd, unsigned mode) = 0;
  virtual int CanWrite(const std::string& path) = 0;  // 0, or -EACCES and the like
  virtual int Resolve(const std::string& path, std::string* real) = 0;  // follows links
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Link(const std::string& from, const std::string& to) = 0;  // never replaces `to`
  virtual int Unlink(const std::string& path) = 0;
  virtual int ListDirectory(const std::string& path, std::vector<std::string>* names) = 0;
  // An open-file-description lock on the whole file, without waiting: -EAGAIN while another
  // open file description holds a lock that conflicts.
  virtual int Lock(int fd, LockKind kind) = 0;
  virtual int Close(int fd) = 0;
};

// Passes every call on to the operating system's file system: a base for wrappers that change
// a few calls.
class ForwardingFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, unsigned mode) override;
  long Read(int fd, void* buf, std::size_t n) override;
  long ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) override;
  long Write(int fd, const void* buf, std::size_t n) override;
  std::int64_t Seek(int fd, std::int64_t offset, int whence) override;
  int Truncate(int fd, std::int64_t length) override;
  int Sync(int fd) override;
  int StartWriteback(int fd, std::int64_t offset, std::int64_t n) override;
  int Stat(int fd, FileInfo* info) override;
  int StatPath(const std::string& path, FileInfo* info) override;
  int StatLink(const std::string& path, FileInfo* info) override;
  int Chmod(int fd, unsigned mode) override;
  int CanWrite(const std::string& path) override;
  int Resolve(const std::string& path, std::string* real) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override;
  int Lock(int fd, LockKind kind) override;
  int Close(int fd) override;
};

// The file system in use: the operating system's, unless a test has put another in place.
FileSystem& Fs();
// Puts `fs` in place (nullptr puts the operating system's back) and returns the previous one.
FileSystem* SetFileSystem(FileSystem* fs);
// The operating system's file system, for wrappers that pass calls on to it.
FileSystem& SystemFileSystem();

// Opens a plain file without ever waiting (O_NONBLOCK, O_NOCTTY) and gives its descriptor, or
// -errno: a FIFO, a socket or a device is refused with kNotPlainFile, a directory with -EISDIR.
// `info`, when given, receives what the file is.
int OpenPlainFile(const std::string& path, int flags, unsigned mode, FileInfo* info = nullptr);

// Reads up to n bytes, fewer only at the end of the file: the count, or -errno.
long ReadFully(int fd, char* buf, std::size_t n);
// Writes all n bytes: 0, or -errno.
int WriteFully(int fd, const char* data, std::size_t n);
// Makes a rename, a link or a removal in the folder `dir` lasting: 0, or -errno.
int SyncDirectory(const std::string& dir);
// The folder part of a path: "." for a bare name.
std::string DirectoryOf(const std::string& path);

}  // namespace tolvane
