#pragma once
// Appending to the contact file so that an append cut short by a crash or a kill can be undone,
// the way a database's rollback journal undoes a transaction.
//
// Before the first new byte reaches the file, a note is put beside it (info.dat.undo, created
// new with O_EXCL and flushed to disk with its folder).
// It records which file it is for (device and inode), the file's old length, the cut where the
// new bytes begin (before an end-of-file mark in the last 128 bytes, or the end), the length the
// append reaches, the old bytes from the cut on, the first 64 new bytes, a checksum of up to
// 64 KiB before the cut, and a checksum of the note itself. The note is removed once the new bytes are on disk; only then
// has the append happened.
//
// A note found later is applied only when it is hot and fits: the caller holds the exclusive
// lock (so the writer that made it is gone), the note is whole, it names this very file, the
// file's length lies between the cut and the end the append would reach, the bytes before the
// cut are the ones that were there, the bytes after it are new bytes of the append followed by
// old bytes not yet written over, and the old bytes it would put back begin with the
// end-of-file mark (the only reason for a cut), so nothing it restores can be read as a
// record. Applying it puts the old bytes back and the old length. An empty note is one whose
// writer ended before writing it, so the file was not touched: it is removed. Any other note
// is set aside as info.dat.undo.stale and changes nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "contacts/file_system.h"

namespace tolvane {

enum class JournalFinding {
  None,        // no note
  RolledBack,  // a hot note fitted: the interrupted append was undone
  SetAside,    // a note that did not fit was renamed info.dat.undo.stale; nothing changed
};

// Looks for a note beside `dataPath` and applies or sets it aside. Only a holder of the
// exclusive lock may call it. 0, or -errno when the note could be neither applied nor set
// aside (then it is still there and the file is as it was).
int RecoverAppend(const std::string& dataPath, JournalFinding* finding);

class JournaledAppend {
 public:
  JournaledAppend() = default;
  ~JournaledAppend() { Abandon(); }
  JournaledAppend(const JournaledAppend&) = delete;
  JournaledAppend& operator=(const JournaledAppend&) = delete;

  // Opens `path`, which must exist, for appending, and finds the cut: 0 or -errno.
  int Open(const std::string& path);
  // Whether the bytes before the cut end without a line end.
  bool lastLineOpen() const { return lastLineOpen_; }
  // Writes the note, then `bytes` at the cut, cuts what lay after them, flushes the file and
  // removes the note. On any failure the old bytes and length are put back. 0 or -errno.
  int Commit(std::string_view bytes);
  // Whether the append happened: its bytes are in place and the note is gone. A commit that
  // fails after that only failed to make the note's removal lasting.
  bool happened() const { return happened_; }
  // What the file is after the commit, read once its bytes were on disk.
  const FileInfo& committedInfo() const { return info_; }
  // Closes the file, putting back the old bytes if a commit was cut short by an exception.
  void Abandon();

 private:
  int WriteNote(std::int64_t newEnd, std::string_view head);
  int RemoveNote();
  void RollBack(int fd);

  std::string path_;
  int fd_ = -1;
  FileInfo info_;
  std::int64_t oldSize_ = 0, cut_ = 0;
  std::string oldTail_;
  std::uint64_t beforeSum_ = 0;
  bool lastLineOpen_ = false;
  bool noted_ = false;
  bool touched_ = false;  // a byte may have reached the file
  bool happened_ = false;
};

}  // namespace tolvane
