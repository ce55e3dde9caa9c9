#include "contacts/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "contacts/file_error.h"
#include "contacts/file_system.h"

namespace tolvane {
namespace {

constexpr char kCR = '\r', kLF = '\n', kEndOfFileMark = '\x1A';
constexpr std::size_t kReadChunk = 256 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr std::int64_t kAppendSearch = 128;

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename or a removal in `dir` lasting.
int SyncDirectory(const std::string& dir) {
  const int fd = Fs().Open(dir, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return -fd;
  const int synced = Fs().Sync(fd);
  const int closed = Fs().Close(fd);
  if (synced < 0) return -synced;
  return closed < 0 ? -closed : 0;
}

// An append that a crash interrupts is undone at the next start from this note beside the
// file: the file's old length, where the append began, and the old bytes from there.
std::string UndoPathOf(const std::string& path) { return path + ".undo"; }

// Reads up to n bytes, fewer only at the end of the file.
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
    if (r < 0) return static_cast<int>(-r);
    if (r == 0) return EIO;
    data += r;
    n -= static_cast<std::size_t>(r);
  }
  return 0;
}

// Whether the last line of the bytes before `end` in `tail` has no line end. `tail` holds
// the file from `start`; `end` is an offset into the file.
bool LastLineOpen(const std::string& tail, std::int64_t start, std::int64_t end) {
  if (end == 0) return false;
  const auto i = static_cast<std::size_t>(end - start);
  const char last = tail[i - 1];
  if (last == kCR) return false;
  return !(last == kLF && i >= 2 && tail[i - 2] == kCR);
}

}  // namespace

int TextFile::OpenFd(const std::string& path, int flags, unsigned perm) {
  if (const int code = Close()) return code;
  const int fd = Fs().Open(path, flags, perm);
  if (fd < 0) return -fd;
  fd_ = fd;
  begin_ = end_ = 0;
  remaining_ = 0;
  stopped_ = skipLf_ = false;
  out_.clear();
  written_ = 0;
  touched_ = false;
  undoNote_ = false;
  return 0;
}

int TextFile::OpenRead() {
  if (const int code = OpenFd(path_, O_RDONLY, 0)) return code;
  FileInfo info;
  if (const int r = Fs().Stat(fd_, &info); r < 0) {
    Release();
    return -r;
  }
  if (info.directory) {  // some file systems give a directory a size of 0, not an error
    Release();
    return EISDIR;
  }
  remaining_ = info.size;
  if (buf_.size() < kReadChunk) buf_.resize(kReadChunk);
  mode_ = Mode::Reading;
  return 0;
}

int TextFile::OpenWrite() {
  if (const int code = OpenFd(path_, O_WRONLY | O_CREAT | O_TRUNC, 0666)) return code;
  mode_ = Mode::Writing;
  return 0;
}

int TextFile::OpenAppend() {
  if (const int code = OpenFd(path_, O_RDWR, 0)) return code;
  // Two bytes before the searched part tell whether the line before a cut has its line end.
  FileInfo info;
  std::string tail;
  std::int64_t start = 0;
  int err = 0;
  if (const int r = Fs().Stat(fd_, &info); r < 0) {
    err = -r;
  } else {
    start = std::max<std::int64_t>(0, info.size - kAppendSearch - 2);
    tail.resize(static_cast<std::size_t>(info.size - start));
    if (const auto r2 = Fs().Seek(fd_, start, SEEK_SET); r2 < 0) err = static_cast<int>(-r2);
  }
  if (!err) {
    const long got = ReadFully(fd_, tail.data(), tail.size());
    if (got < 0) err = static_cast<int>(-got);
    else tail.resize(static_cast<std::size_t>(got));
  }
  if (err) {
    Release();
    return err;
  }
  oldSize_ = start + static_cast<std::int64_t>(tail.size());
  const std::int64_t searchFrom = std::max<std::int64_t>(start, oldSize_ - kAppendSearch);
  const auto mark = tail.find(kEndOfFileMark, static_cast<std::size_t>(searchFrom - start));
  appendAt_ = mark == std::string::npos ? oldSize_ : start + static_cast<std::int64_t>(mark);
  oldTail_ = tail.substr(static_cast<std::size_t>(appendAt_ - start));
  if (const auto r = Fs().Seek(fd_, appendAt_, SEEK_SET); r < 0) {
    Release();
    return static_cast<int>(-r);
  }
  mode_ = Mode::Appending;
  if (LastLineOpen(tail, start, appendAt_)) out_ = "\r\n";
  return 0;
}

int TextFile::FindReplaceTarget(std::string& target, FileInfo& info, bool& exists) const {
  std::string real;
  if (const int r = Fs().Resolve(path_, &real); r == 0) {
    target = real;
  } else if (r == -ENOENT) {
    target = path_;  // no file yet: Close creates it
  } else {
    return -r;
  }
  const int st = Fs().StatPath(target, &info);
  if (st < 0 && st != -ENOENT) return -st;
  exists = st == 0;
  if (!exists) return 0;
  // Only a plain file is put in place of: never a directory, nor a device behind a link.
  if (info.directory) return EISDIR;
  if (!info.regular) return EACCES;
  const int r = Fs().CanWrite(target);
  return r < 0 ? -r : 0;
}

int TextFile::CheckReplaceable() const {
  std::string target;
  FileInfo info;
  bool exists = false;
  return FindReplaceTarget(target, info, exists);
}

int TextFile::OpenReplace() {
  if (const int code = Close()) return code;
  FileInfo info;
  bool exists = false;
  if (const int code = FindReplaceTarget(target_, info, exists)) return code;
  temp_ = target_ + ".tmp";
  Fs().Unlink(temp_);  // left over from a run that was killed; it holds nothing of value
  const unsigned perm = exists ? info.mode : 0666;
  if (const int code = OpenFd(temp_, O_WRONLY | O_CREAT | O_EXCL, perm)) return code;
  mode_ = Mode::Replacing;
  if (exists) {
    // The open's mode is cut by the umask; the file's own bits are wanted.
    if (const int r = Fs().Chmod(fd_, info.mode); r < 0) {
      Abandon();
      return -r;
    }
  }
  return 0;
}

int TextFile::Fill() {
  if (stopped_ || remaining_ == 0) return 0;
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
  const auto want = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(buf_.size() - end_), remaining_));
  const long got = Fs().Read(fd_, buf_.data() + end_, want);
  if (got < 0) return static_cast<int>(-got);
  if (got == 0) {  // the file shrank since it was opened
    remaining_ = 0;
    return 0;
  }
  remaining_ -= got;
  char* fresh = buf_.data() + end_;
  if (const void* mark = std::memchr(fresh, kEndOfFileMark, static_cast<std::size_t>(got))) {
    end_ += static_cast<std::size_t>(static_cast<const char*>(mark) - fresh);
    stopped_ = true;
  } else {
    end_ += static_cast<std::size_t>(got);
  }
  return 0;
}

int TextFile::SkipPendingLf() {
  if (!skipLf_) return 0;
  if (begin_ == end_) {
    if (const int code = Fill()) return code;
  }
  if (begin_ < end_) {
    skipLf_ = false;
    if (buf_[begin_] == kLF) ++begin_;
  } else {
    skipLf_ = false;
  }
  return 0;
}

int TextFile::Ready2() {
  if (const int code = SkipPendingLf()) return code;
  while (end_ - begin_ < 2 && MoreToRead()) {
    if (const int code = Fill()) return code;
  }
  return 0;
}

int TextFile::AtMarkerLine(bool& marker) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (const int code = Ready2()) return code;
  marker = MarkerAtBegin();
  return 0;
}

// Consumes the line that begin_ is in, up to and with its line end.
int TextFile::SkipRestOfLine() {
  for (;;) {
    if (const void* cr = std::memchr(buf_.data() + begin_, kCR, end_ - begin_)) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(cr) - buf_.data()) + 1;
      skipLf_ = true;
      return SkipPendingLf();
    }
    begin_ = end_;
    if (!MoreToRead()) return 0;
    if (const int code = Fill()) return code;
  }
}

int TextFile::SkipToMarkerLine(bool& found) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  for (;;) {
    // begin_ is the start of a line.
    if (const int code = Ready2()) return code;
    if (end_ - begin_ < 2) {  // nothing left, or a last line of one byte: no marker line
      begin_ = end_;
      found = false;
      return 0;
    }
    if (MarkerAtBegin()) {
      found = true;
      return 0;
    }
    // A marker line starts after a CR, or after the LF of a CR LF. The byte 0xFF is rare in
    // text, so it is the one looked for.
    const char* const buf = buf_.data();
    const char* from = buf + begin_ + 2;
    const char* const end = buf + end_;
    while (const void* hit = std::memchr(from, '\xFF', static_cast<std::size_t>(end - from))) {
      const char* p = static_cast<const char*>(hit) - 1;  // where the "!" would be
      if (*p == '!' && (p[-1] == kCR || (p[-1] == kLF && p - 2 >= buf + begin_ && p[-2] == kCR))) {
        begin_ = static_cast<std::size_t>(p - buf);
        found = true;
        return 0;
      }
      from = p + 2;
    }
    // No marker line starts in the buffer: go on from the start of its last line.
    if (const void* cr = memrchr(buf + begin_, kCR, end_ - begin_)) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(cr) - buf) + 1;
      skipLf_ = true;
    } else if (const int code = SkipRestOfLine()) {
      return code;
    }
  }
}

int TextFile::CopyToMarkerLine(TextFile& out, bool& found) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (out.mode_ != Mode::Writing && out.mode_ != Mode::Appending && out.mode_ != Mode::Replacing)
    return kNotOpenForOutput;
  for (;;) {
    // begin_ is the start of a line.
    if (const int code = Ready2()) return code;
    if (begin_ == end_ || MarkerAtBegin()) {
      found = begin_ < end_;
      return 0;
    }
    // Lines that end with CR LF are written as they are, a run of them at a time, up to a line
    // that starts a record or that this buffer cannot tell about.
    std::size_t pos = begin_;
    while (const void* hit = std::memchr(buf_.data() + pos, kCR, end_ - pos)) {
      const auto cr = static_cast<std::size_t>(static_cast<const char*>(hit) - buf_.data());
      if (end_ - cr < 4 || buf_[cr + 1] != kLF) break;
      pos = cr + 2;
      if (buf_[pos] == '!' && buf_[pos + 1] == '\xFF') break;
    }
    if (pos > begin_) {
      if (const int code = out.Append(buf_.data() + begin_, pos - begin_)) return code;
      begin_ = pos;
      continue;
    }
    // One line the run could not take: a CR alone, a line end at the end of the buffer, a line
    // longer than the buffer, or the last line without a line end.
    std::string_view line;
    if (const int code = NextLine(line)) return code;
    if (const int code = out.WriteLine(line)) return code;
  }
}

int TextFile::NextLine(std::string_view& line) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (const int code = SkipPendingLf()) return code;
  std::size_t scanned = 0;  // bytes after begin_ known to hold no CR
  for (;;) {
    const char* from = buf_.data() + begin_ + scanned;
    const std::size_t left = end_ - begin_ - scanned;
    if (const void* cr = std::memchr(from, kCR, left)) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - buf_.data());
      line = std::string_view(buf_.data() + begin_, at - begin_);
      begin_ = at + 1;
      skipLf_ = true;
      return 0;
    }
    scanned = end_ - begin_;
    if (stopped_ || remaining_ == 0) {
      line = std::string_view(buf_.data() + begin_, scanned);
      begin_ = end_;
      return 0;
    }
    if (const int code = Fill()) return code;
  }
}

int TextFile::ReadLine(std::string& line) {
  std::string_view view;
  const int code = NextLine(view);
  line.assign(view);
  return code;
}

int TextFile::AtEnd(bool& end) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (const int code = SkipPendingLf()) return code;
  if (begin_ == end_) {
    if (const int code = Fill()) return code;
  }
  end = begin_ == end_;
  return 0;
}

int TextFile::WriteLine(std::string_view text) {
  if (mode_ != Mode::Writing && mode_ != Mode::Appending && mode_ != Mode::Replacing)
    return kNotOpenForOutput;
  out_.append(text);
  out_.append("\r\n");
  return out_.size() >= kWriteChunk ? Flush() : 0;
}

int TextFile::Append(const char* data, std::size_t n) {
  out_.append(data, n);
  return out_.size() >= kWriteChunk ? Flush() : 0;
}

int TextFile::Flush() {
  if (out_.empty()) return 0;
  if (mode_ == Mode::Appending && !touched_) {
    if (const int err = WriteUndoNote()) return err;
  }
  touched_ = true;
  const int err = WriteFully(fd_, out_.data(), out_.size());
  if (!err) written_ += static_cast<std::int64_t>(out_.size());
  out_.clear();
  return err;
}

int TextFile::CloseAppend() {
  if (const int err = Flush()) return err;
  const std::int64_t end = appendAt_ + written_;
  if (end < oldSize_) {
    if (const int r = Fs().Truncate(fd_, end); r < 0) return -r;
  }
  if (const int r = Fs().Sync(fd_); r < 0) return -r;
  return 0;
}

int TextFile::CloseReplace() {
  if (const int err = Flush()) return err;
  if (const int r = Fs().Sync(fd_); r < 0) return -r;
  const int fd = fd_;
  fd_ = -1;  // a failed close still releases the descriptor
  if (const int r = Fs().Close(fd); r < 0) return -r;
  if (const int r = Fs().Rename(temp_, target_); r < 0) return -r;
  temp_.clear();  // the new file is in place: nothing is left to undo
  return SyncDirectory(DirectoryOf(target_));
}

int TextFile::Close() {
  int err = 0;
  switch (mode_) {
    case Mode::Closed: return 0;
    case Mode::Reading: break;
    case Mode::Writing: err = Flush(); break;
    case Mode::Appending: err = CloseAppend(); break;
    case Mode::Replacing: err = CloseReplace(); break;
  }
  if (err) {
    Abandon();
    return err;
  }
  const int fd = fd_;
  const bool appended = mode_ == Mode::Appending;
  mode_ = Mode::Closed;
  fd_ = -1;
  if (buf_.size() > kReadChunk) {  // grown for a long line: give the memory back
    buf_.resize(kReadChunk);
    buf_.shrink_to_fit();
  }
  if (fd >= 0) {
    if (const int r = Fs().Close(fd); r < 0) {
      if (appended) UndoClosedAppend();
      return -r;
    }
  }
  if (appended) {
    // The new bytes are on disk; once the undo note is gone, they stay.
    if (const int err = DropUndoNote()) {
      undoNote_ = true;
      UndoClosedAppend();
      return err;
    }
  }
  return 0;
}

int TextFile::WriteUndoNote() {
  const std::string note = std::to_string(oldSize_) + " " + std::to_string(appendAt_) + "\n" + oldTail_;
  const std::string path = UndoPathOf(path_);
  const int fd = Fs().Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return -fd;
  int err = WriteFully(fd, note.data(), note.size());
  if (!err) {
    if (const int r = Fs().Sync(fd); r < 0) err = -r;
  }
  if (const int r = Fs().Close(fd); r < 0 && !err) err = -r;
  if (!err) err = SyncDirectory(DirectoryOf(path));
  if (err) Fs().Unlink(path);
  else undoNote_ = true;
  return err;
}

int TextFile::DropUndoNote() {
  if (!undoNote_) return 0;
  undoNote_ = false;
  const std::string path = UndoPathOf(path_);
  if (const int r = Fs().Unlink(path); r < 0) return -r;
  return SyncDirectory(DirectoryOf(path));
}

int TextFile::RecoverAppend() {
  const std::string undo = UndoPathOf(path_);
  int fd = Fs().Open(undo, O_RDONLY, 0);
  if (fd == -ENOENT) return 0;
  if (fd < 0) return -fd;
  std::string note(4096, '\0');
  const long got = ReadFully(fd, note.data(), note.size());
  Fs().Close(fd);
  if (got < 0) return static_cast<int>(-got);
  note.resize(static_cast<std::size_t>(got));
  long long size = -1, at = -1;
  int used = 0;
  const bool whole = std::sscanf(note.c_str(), "%lld %lld\n%n", &size, &at, &used) == 2 && used > 0 &&
                     at >= 0 && size >= at && note.size() - static_cast<std::size_t>(used) ==
                                                    static_cast<std::size_t>(size - at);
  // A note cut short was being written when the run ended: the file was not touched yet.
  if (whole) {
    fd = Fs().Open(path_, O_WRONLY, 0);
    if (fd >= 0) {
      int err = 0;
      if (const auto r = Fs().Seek(fd, at, SEEK_SET); r < 0) err = static_cast<int>(-r);
      if (!err) err = WriteFully(fd, note.data() + used, note.size() - static_cast<std::size_t>(used));
      if (!err) {
        if (const int r = Fs().Truncate(fd, size); r < 0) err = -r;
      }
      if (!err) {
        if (const int r = Fs().Sync(fd); r < 0) err = -r;
      }
      const int closed = Fs().Close(fd);
      if (!err && closed < 0) err = -closed;
      if (err) return err;
    } else if (fd != -ENOENT) {
      return -fd;
    }
  }
  undoNote_ = true;
  return DropUndoNote();
}

void TextFile::UndoClosedAppend() {
  // The failed close took the descriptor with it: the old bytes go back through a new one.
  if (!touched_) return;
  const int fd = Fs().Open(path_, O_WRONLY, 0);
  if (fd < 0) return;
  fd_ = fd;
  RestoreAppended();
  Release();
}

void TextFile::RestoreAppended() {
  // Only the bytes from the cut on can have changed: put them back and the old length.
  if (Fs().Seek(fd_, appendAt_, SEEK_SET) >= 0) WriteFully(fd_, oldTail_.data(), oldTail_.size());
  Fs().Truncate(fd_, oldSize_);
  Fs().Sync(fd_);
  DropUndoNote();
}

void TextFile::Abandon() {
  if (mode_ == Mode::Appending && fd_ >= 0 && touched_) RestoreAppended();
  Release();
  if (mode_ == Mode::Replacing && !temp_.empty()) Fs().Unlink(temp_);
  temp_.clear();
  mode_ = Mode::Closed;
  out_.clear();
}

void TextFile::Release() {
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
}

}  // namespace tolvane
