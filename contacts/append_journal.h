#pragma once
// Appending to the contact file so that an append cut short by a crash or a kill can be undone,
// the way a database's rollback journal undoes a transaction.
//
// Before the first new byte reaches the file, a note is put beside it (info.dat.undo, written
// whole under a temporary name, flushed to disk, and renamed into place with its folder
// flushed, never over anything of that name), so that a kill leaves no note or a whole one.
// It records which file it is for (device and inode), the file's old length, the cut where the
// new bytes begin (before an end-of-file mark in the last 128 bytes, or the end), the length the
// append reaches, the old bytes from the cut on, the first 128 new bytes, a 64-bit hash of the
// new bytes of each block that ends at a multiple of 4 KiB of the file (and of the last,
// which ends with the append), a checksum of up to 64 KiB before the cut, and a checksum of
// the note itself. The note is removed once the new bytes are on disk; only then has the
// append happened. A kill stops a write at the end of a page of the file's cache, a multiple
// of 4 KiB, so what it leaves is a whole number of blocks, or falls within the first bytes.
//
// A note found later is applied only when it is hot and fits: the caller holds the exclusive
// lock (so the writer that made it is gone), the note is whole, it names this very file, the
// bytes before the cut are the ones that were there, the old bytes it would put back begin
// with the end-of-file mark (the only reason for a cut), so nothing it restores can be read as
// a record, and every byte after the cut is proven the append's own: new bytes over a part of
// the old ones with the rest of those after them, or a prefix of the new bytes that the first
// bytes or the hashes of whole blocks prove. Bytes that cannot be proven (a block the file
// holds only a part of, bytes past the append's end) may be another program's, appended under
// the lock after the kill, and are never removed. Applying the note puts the old bytes back
// and the old length. An empty note (of an earlier version, which wrote it in place) is one
// whose writer ended before writing it, so the file was not touched: it is removed. Any other note is set aside as info.dat.undo.stale and
// changes nothing. A note of the previous version, which holds the first 64 new bytes and no
// hashes, is applied only when nothing follows those bytes.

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

// What a note set aside (info.dat.undo.stale) tells of the file beside it, for a report.
struct SetAsideAppend {
  // The note is one of ours for this very file, and the bytes before its cut are as they were.
  bool forThisFile = false;
  std::int64_t cut = 0, newEnd = 0;  // where the append began, and where it would have ended
  std::int64_t provenEnd = 0;  // the bytes from the cut to here are proven the append's own
};
// Reads the note set aside beside `dataPath`, if there is one: 0 or -errno.
int InspectSetAsideNote(const std::string& dataPath, SetAsideAppend* found);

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
  int WriteNote(std::int64_t newEnd, std::string_view bytes);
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
