#include "contacts/text_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "contacts/file_error.h"
#include "contacts/record_run.h"

namespace tolvane {
namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

}  // namespace

void TextFile::Reset() {
  begin_ = end_ = 0;
  remaining_ = 0;
  stopped_ = skipLf_ = false;
  out_.clear();
  replaced_ = writingBack_ = 0;
  replacedTail_.clear();
  changed_ = false;
}

int TextFile::OpenFd(const std::string& path, int flags, unsigned perm) {
  if (const int code = Close()) return code;
  Reset();
  const int fd = OpenPlainFile(path, flags, perm, &info_);
  if (fd < 0) return fd;
  fd_ = fd;
  return 0;
}

int TextFile::OpenRead() {
  if (const int code = OpenFd(path_, O_RDONLY, 0)) return code;
  remaining_ = info_.size;
  if (buf_.size() < kReadChunk) buf_.resize(kReadChunk);
  mode_ = Mode::Reading;
  return 0;
}

int TextFile::OpenWrite() {
  if (const int code = OpenFd(path_, O_WRONLY | O_CREAT | O_TRUNC, 0666)) return code;
  mode_ = Mode::Writing;
  return 0;
}

int TextFile::OpenCreate() {
  if (const int code = OpenFd(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666)) return code;
  mode_ = Mode::Writing;
  return 0;
}

int TextFile::OpenAppend() {
  if (const int code = Close()) return code;
  Reset();
  if (const int code = append_.Open(path_)) return code;
  mode_ = Mode::Appending;
  if (append_.lastLineOpen()) out_ = kLineEnd;
  return 0;
}

int TextFile::OpenReplace() {
  if (const int code = Close()) return code;
  Reset();
  if (const int code = replace_.Open(path_)) return code;
  mode_ = Mode::Replacing;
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
  if (got < 0) return static_cast<int>(got);
  if (got == 0) {  // the file shrank since it was opened
    remaining_ = 0;
    return 0;
  }
  remaining_ -= got;
  char* fresh = buf_.data() + end_;
  const std::size_t data = DataEnd(std::string_view(fresh, static_cast<std::size_t>(got)));
  end_ += data;
  if (data < static_cast<std::size_t>(got)) stopped_ = true;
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
    if (const std::size_t marker = NextMarkerLine(); marker < end_) {
      begin_ = marker;
      found = true;
      return 0;
    }
    // No marker line starts in the buffer: go on from the start of its last line.
    const char* const buf = buf_.data();
    if (const void* cr = memrchr(buf + begin_, kCR, end_ - begin_)) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(cr) - buf) + 1;
      skipLf_ = true;
    } else if (const int code = SkipRestOfLine()) {
      return code;
    }
  }
}

// The first marker line after begin_, which starts a line.
std::size_t TextFile::NextMarkerLine() const {
  return begin_ + tolvane::NextMarkerLine(std::string_view(buf_.data() + begin_, end_ - begin_), 1);
}

int TextFile::CopyToMarkerLine(TextFile& out, bool& found) {
  // The lines up to the next marker line are what is left of a record, or the lines before
  // the first one: a copy of no whole record.
  std::size_t copied = 0;
  return CopyRecords(out, 0, copied, found);
}

int TextFile::CopyRecords(TextFile& out, std::size_t records, std::size_t& copied, bool& found) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (!out.Writes()) return kNotOpenForOutput;
  copied = 0;
  for (;;) {
    // begin_ is the start of a line.
    if (const int code = Ready2()) return code;
    found = begin_ < end_;
    if (!found || (copied == records && MarkerAtBegin())) return 0;
    // The records the run may take whole, up to the marker line of the record after them; a
    // CR without its LF, or a line that may go on past the buffer, ends it before its line.
    const std::string_view block(buf_.data() + begin_, end_ - begin_);
    const RecordRun run = FindRecordRun(block, records - copied);
    if (run.end > 0) {
      if (const int code = out.Append(block.data(), run.end)) return code;
      begin_ += run.end;
      copied += run.records;
      continue;
    }
    // One line the run could not take: a CR alone, a line end at the end of the buffer, a line
    // longer than the buffer, or the last line without a line end.
    if (MarkerAtBegin()) ++copied;
    if (const int code = TakeLine(nullptr, 0, &out)) return code;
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

int TextFile::TakeLine(std::string* keep, std::size_t limit, TextFile* copy) {
  if (mode_ != Mode::Reading) return kNotOpenForInput;
  if (copy && !copy->Writes()) return kNotOpenForOutput;
  if (const int code = SkipPendingLf()) return code;
  for (;;) {
    const char* from = buf_.data() + begin_;
    const std::size_t left = end_ - begin_;
    const void* cr = std::memchr(from, kCR, left);
    const std::size_t n = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : left;
    if (keep && keep->size() < limit) keep->append(from, std::min(n, limit - keep->size()));
    if (copy) {
      if (const int code = copy->Append(from, n)) return code;
    }
    begin_ += n;
    const bool ends = cr || !MoreToRead();
    if (cr) {
      ++begin_;
      skipLf_ = true;
    }
    if (ends) return copy ? copy->Append(kLineEnd.data(), kLineEnd.size()) : 0;
    if (const int code = Fill()) return code;
  }
}

int TextFile::WriteLine(std::string_view text) {
  if (!Writes()) return kNotOpenForOutput;
  out_.append(text);
  out_.append(kLineEnd);
  return Flushes() ? Flush() : 0;
}

int TextFile::Append(const char* data, std::size_t n) {
  // A long run of copied records goes from the reading buffer straight to the file, without a
  // second copy through this one.
  if (n >= kDirectWrite && mode_ == Mode::Replacing) {
    if (const int err = Flush()) return err;
    return WriteReplacement(data, n);
  }
  out_.append(data, n);
  return Flushes() ? Flush() : 0;
}

int TextFile::WriteReplacement(const char* data, std::size_t n) {
  const int fd = replace_.fd();
  if (const int err = WriteFully(fd, data, n)) return err;
  replaced_ += static_cast<std::int64_t>(n);
  if (n >= kSeenTailBytes) {
    replacedTail_.assign(data + n - kSeenTailBytes, kSeenTailBytes);
  } else {
    replacedTail_.append(data, n);
    if (replacedTail_.size() > kSeenTailBytes) replacedTail_.erase(0, replacedTail_.size() - kSeenTailBytes);
  }
  if (replaced_ - writingBack_ >= FileSystem::kWriteBehind) {
    Fs().StartWriteback(fd, writingBack_, replaced_ - writingBack_);  // a hint: FinishReplace flushes
    writingBack_ = replaced_;
  }
  return 0;
}

int TextFile::Flush() {
  if (out_.empty()) return 0;
  const int err = mode_ == Mode::Replacing ? WriteReplacement(out_.data(), out_.size())
                                           : WriteFully(fd_, out_.data(), out_.size());
  out_.clear();
  return err;
}

int TextFile::FinishReplace() {
  if (mode_ != Mode::Replacing) return kNotOpenForOutput;
  if (const int err = Flush()) return err;
  return replace_.Finish();
}

int TextFile::CloseWriting() {
  switch (mode_) {
    case Mode::Writing: return Flush();
    case Mode::Appending: {
      const int err = append_.Commit(out_);
      out_.clear();
      changed_ = append_.happened();
      if (!err || changed_) info_ = append_.committedInfo();
      return err;
    }
    case Mode::Replacing: {
      int err = Flush();
      if (!err) err = replace_.Commit();
      changed_ = replace_.renamed();
      if (!err || changed_) info_ = replace_.committedInfo();
      return err;
    }
    default: return 0;
  }
}

int TextFile::Close() {
  if (mode_ == Mode::Closed) return 0;
  const int err = CloseWriting();
  const bool changed = changed_;
  if (err) Abandon();
  changed_ = changed;
  if (fd_ >= 0) {
    const int fd = fd_;
    fd_ = -1;
    if (const int r = Fs().Close(fd); r < 0 && !err) {
      mode_ = Mode::Closed;
      return r;
    }
  }
  mode_ = Mode::Closed;
  if (buf_.size() > kReadChunk) {  // grown for a long line: give the memory back
    buf_.resize(kReadChunk);
    buf_.shrink_to_fit();
  }
  return err;
}

void TextFile::Abandon() {
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
  append_.Abandon();
  replace_.Abandon();
  mode_ = Mode::Closed;
  out_.clear();
}

}  // namespace tolvane
