#pragma once
// A sequential text file handle: open, read or write a line at a time, end test, close.
// Every operation yields an error code (see file_error.h): 0, or negative for a failure.
//
// Line conventions (record_format.h holds their bytes): a line ends at CR, and an LF right after that CR belongs to the line end;
// an LF alone is an ordinary character. The byte 0x1A marks the end of the file: nothing at or
// after it is read. A line may be of any length, a last line without a line end is read like
// any other, and reading at the end gives an empty line. Lines are written followed by CR LF.
//
// Reading covers the bytes the file held when it was opened. Only a plain file is read or
// written: a FIFO, a socket or a device is refused with kNotPlainFile, a directory with
// -EISDIR, and no open waits. Output is buffered and reaches the file when the buffer fills
// and at the latest when the handle is closed or opened again. The walks that copy or skip lines hold a
// bounded part of a line at a time, however long it is; only ReadLine and NextLine hold a
// whole line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/append_journal.h"
#include "contacts/atomic_replace.h"
#include "contacts/file_system.h"
#include "contacts/record_format.h"

namespace tolvane {

// How many of the last bytes of info.dat a program keeps of what it read or wrote
// (ContactFiles::seenTail).
inline constexpr std::size_t kSeenTailBytes = 256;

class TextFile {
 public:
  enum class Mode { Closed, Reading, Writing, Appending, Replacing };

  TextFile() = default;
  ~TextFile() { Abandon(); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Names the file the next open works on. A handle that is open stays as it is.
  void Bind(std::string path) { path_ = std::move(path); }
  const std::string& path() const { return path_; }
  Mode mode() const { return mode_; }
  bool IsOpen() const { return mode_ != Mode::Closed; }

  // Each open closes the handle first if it is open, writing out what it has buffered.
  int OpenRead();    // the file must exist; reading starts at its first byte
  int OpenWrite();   // the file is created, or emptied if it exists
  int OpenCreate();  // a new, empty file; fails if anything of that name exists, links too
  // The file must exist. The last 128 bytes are searched for the end-of-file mark and the file
  // is cut before the first one found there; writing starts at the end. If the last line has
  // no line end, CR LF is written first, so the new lines start on a line of their own. The
  // lines are written by Close, in one append that a crash cannot leave half done
  // (append_journal.h).
  int OpenAppend();
  // New contents for the file, written beside it and put in its place by Close
  // (atomic_replace.h). Until then the file is untouched, and Abandon leaves it so.
  int OpenReplace();
  // Whether OpenReplace could put new contents in place of the bound file (it exists and may be
  // written, or it does not exist yet); nothing is opened or changed.
  int CheckReplaceable() const { return AtomicReplace::CheckReplaceable(path_); }

  // Skips lines up to the next line that passes the marker-line test, which is then the next
  // line read; `found` is false when the end of the file comes first.
  int SkipToMarkerLine(bool& found);
  // The same, writing every line it passes to `out` as WriteLine would.
  int CopyToMarkerLine(TextFile& out, bool& found);
  // Writes up to `records` whole records to `out` as WriteLine would, from the marker line
  // that is the next line read: up to the marker line of the record after them, which is then
  // the next line read (`found`), or to the end of the file. `copied` says how many records
  // it wrote. Runs of lines that end with CR LF go on as they are, many records at a time.
  int CopyRecords(TextFile& out, std::size_t records, std::size_t& copied, bool& found);
  // Whether the next line passes the marker-line test (false at the end).
  int AtMarkerLine(bool& marker);
  // Reads one line in pieces: its first `limit` bytes are appended to `keep` when one is
  // given, and the whole line is written to `copy` when one is given, as WriteLine would.
  int TakeLine(std::string* keep, std::size_t limit, TextFile* copy);

  int ReadLine(std::string& line);
  // Like ReadLine, but gives a view into the handle's buffer, valid until the next call.
  int NextLine(std::string_view& line);
  int AtEnd(bool& end);
  int WriteLine(std::string_view text);
  // Makes room for `bytes` more of output at once, for a large append whose size is known.
  void ReserveOutput(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
  // The last replace's bytes written in all, and the last kSeenTailBytes of them.
  std::int64_t replacedBytes() const { return replaced_; }
  const std::string& replacedTail() const { return replacedTail_; }
  int Close();
  // For a replace: writes out what is buffered and flushes the new contents to disk without
  // putting them in place yet; Close then only puts them in place.
  int FinishReplace();
  // For failure paths: closes without writing out, and undoes what the open was for: an
  // append writes nothing, a replace removes its temporary file.
  void Abandon();

  // What the file was when it was opened for reading, or what it is after a Close that
  // appended or replaced it: device, inode, size and modification time.
  const FileInfo& info() const { return info_; }
  // Whether the last Close of an append or a replace changed the file even though it
  // reported an error: the change was made, only making it lasting failed.
  bool changed() const { return changed_; }

 private:
  int OpenFd(const std::string& path, int flags, unsigned perm);
  int Fill();
  bool MoreToRead() const { return !stopped_ && remaining_ > 0; }
  // Makes at least two bytes ready after begin_ when the file has them.
  int Ready2();
  // Where the first marker line after the one at begin_ starts in the buffer, or end_.
  std::size_t NextMarkerLine() const;
  bool MarkerAtBegin() const { return IsMarkerLine({buf_.data() + begin_, end_ - begin_}); }
  int SkipRestOfLine();
  bool Writes() const {
    return mode_ == Mode::Writing || mode_ == Mode::Appending || mode_ == Mode::Replacing;
  }
  // An append is written whole by Close; other output when the buffer is full. Large writes
  // cost fewer calls and let the file system lay a rewritten file out in long runs.
  bool Flushes() const { return mode_ != Mode::Appending && out_.size() >= kWriteChunk; }
  static constexpr std::size_t kWriteChunk = 1024 * 1024;
  static constexpr std::size_t kDirectWrite = 64 * 1024;
  int Append(const char* data, std::size_t n);
  int WriteReplacement(const char* data, std::size_t n);
  int SkipPendingLf();
  int Flush();
  int CloseWriting();
  void Reset();

  std::string path_;
  Mode mode_ = Mode::Closed;
  int fd_ = -1;  // reading and writing; an append or a replace has its own
  FileInfo info_;
  bool changed_ = false;

  // Reading: buf_[begin_, end_) is read but not yet consumed.
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0;
  std::int64_t remaining_ = 0;  // bytes of the file not yet read into buf_
  bool stopped_ = false;        // an end-of-file mark was met
  bool skipLf_ = false;         // the last line ended with CR: an LF next belongs to it

  // Writing.
  std::string out_;
  std::int64_t replaced_ = 0, writingBack_ = 0;
  std::string replacedTail_;  // a replace's bytes written; those sent to disk
  JournaledAppend append_;
  AtomicReplace replace_;
};

}  // namespace tolvane
