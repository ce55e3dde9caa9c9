#pragma once
// A sequential text file handle: open, read or write a line at a time, end test, close.
// Every operation yields an error code (see file_error.h); 0 is success.
//
// Line conventions: a line ends at CR, and an LF right after that CR belongs to the line end;
// an LF alone is an ordinary character. The byte 0x1A marks the end of the file: nothing at or
// after it is read. A line may be of any length, a last line without a line end is read like
// any other, and reading at the end gives an empty line. Lines are written followed by CR LF.
//
// Reading covers the bytes the file held when it was opened. Output is buffered and reaches
// the file when the buffer fills and at the latest when the handle is closed or opened again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct FileInfo;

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
  // The file must exist. The last 128 bytes are searched for the end-of-file mark and the file
  // is cut before the first one found there; writing starts at the end. If the last line has
  // no line end, CR LF is written first, so the new lines start on a line of their own.
  int OpenAppend();
  // Puts back what an append that was interrupted by a crash or a kill had written, so the
  // file holds exactly its bytes from before that append. Does nothing after a whole append.
  int RecoverAppend();
  // New contents for the file, written to a temporary file beside it (beside the target of a
  // symbolic link) and put in its place by Close, keeping the file's permission bits. Until
  // then the file is untouched, and Abandon leaves it so.
  int OpenReplace();
  // Whether OpenReplace could put new contents in place of the bound file (it exists and may be
  // written, or it does not exist yet); nothing is opened or changed.
  int CheckReplaceable() const;

  // Skips lines up to the next line that passes the marker-line test, which is then the next
  // line read; `found` is false when the end of the file comes first.
  int SkipToMarkerLine(bool& found);
  // The same, writing every line it passes to `out` as WriteLine would.
  int CopyToMarkerLine(TextFile& out, bool& found);
  // Whether the next line passes the marker-line test (false at the end).
  int AtMarkerLine(bool& marker);

  int ReadLine(std::string& line);
  // Like ReadLine, but gives a view into the handle's buffer, valid until the next call.
  int NextLine(std::string_view& line);
  int AtEnd(bool& end);
  int WriteLine(std::string_view text);
  int Close();
  // For failure paths: closes without writing out, and undoes what the open was for: an
  // append puts back the file's old bytes, a replace removes its temporary file.
  void Abandon();

 private:
  int OpenFd(const std::string& path, int flags, unsigned perm);
  int FindReplaceTarget(std::string& target, FileInfo& info, bool& exists) const;
  int Fill();
  bool MoreToRead() const { return !stopped_ && remaining_ > 0; }
  // Makes at least two bytes ready after begin_ when the file has them.
  int Ready2();
  bool MarkerAtBegin() const {
    return end_ - begin_ >= 2 && buf_[begin_] == '!' && buf_[begin_ + 1] == '\xFF';
  }
  int SkipRestOfLine();
  int Append(const char* data, std::size_t n);
  int SkipPendingLf();
  int Flush();
  int CloseAppend();
  int CloseReplace();
  void RestoreAppended();
  void UndoClosedAppend();
  int WriteUndoNote();
  int DropUndoNote();
  void Release();

  std::string path_;
  Mode mode_ = Mode::Closed;
  int fd_ = -1;

  // Reading: buf_[begin_, end_) is read but not yet consumed.
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0;
  std::int64_t remaining_ = 0;  // bytes of the file not yet read into buf_
  bool stopped_ = false;        // an end-of-file mark was met
  bool skipLf_ = false;         // the last line ended with CR: an LF next belongs to it

  // Writing.
  std::string out_;
  std::int64_t written_ = 0;    // bytes that reached the file since the open
  bool touched_ = false;        // a write to the file was tried
  bool undoNote_ = false;       // the note that undoes this append is on disk

  // Appending: the file's length and the bytes from the cut on, to undo a failed append.
  std::int64_t appendAt_ = 0, oldSize_ = 0;
  std::string oldTail_;

  // Replacing: the file to replace and the temporary file that will take its place.
  std::string target_, temp_;
};

}  // namespace tolvane
