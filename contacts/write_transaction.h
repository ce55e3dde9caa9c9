#pragma once
// The one way info.dat is written: Add, Delete, Edit, import and the sync each write through
// a transaction.
//
// A transaction takes the folder's exclusive lock for its life, puts back an append that a
// killed writer left unfinished, and compares info.dat with what the caller knows of it (its
// stamp). Then each of its writes, an append of records or a rewrite, is made whole or not at
// all (append_record.h, rewrite.h) and committed: its new contents on disk, a failure to make
// them lasting told as a NotFlushed notice, and files.seen following the change when the
// caller's index follows it too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "contacts/rewrite.h"

namespace tolvane {

// What a transaction does when info.dat is not as the caller knows it.
enum class IfChanged {
  Refuse,  // IndexMismatch, with nothing written: Delete and Edit, whose record may be another
  GoOn,    // fileChanged() says so, and the caller reads the file again: Add, import, sync
};

struct WriteRules {
  IfChanged ifChanged = IfChanged::Refuse;
  // The stamp info.dat must still have. Without it, files.seen, with a missing file counting
  // as unchanged (the write's own open reports it as the file error it is).
  std::optional<FileStamp> expected;
  // Whether files.seen follows each write: the caller's index follows it too. A sync's does
  // not (its caller loads the index again).
  bool seenFollows = true;
  // An unfinished append is put back first; only a look that writes nothing (a sync's dry
  // run) leaves it.
  bool recover = true;
};

class [[nodiscard]] WriteTransaction {
 public:
  // Throws FolderBusy when another program keeps the lock; FileError when the lock cannot be
  // taken, a note can be neither applied nor set aside, or info.dat cannot be looked at; and
  // IndexMismatch when info.dat changed and the rules refuse that.
  WriteTransaction(ContactFiles& files, const WriteRules& rules);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Whether info.dat was not as the caller knew it when the transaction began.
  bool fileChanged() const { return changed_; }
  // What info.dat is now, as far as this transaction knows: after its last write, or as it
  // began (the unknown stamp for no file).
  const FileStamp& stamp() const { return known_; }

  // An empty info.dat when there is none: an import or a sync may be the folder's first writer.
  void CreateIfMissing();
  // Appends the records in one append (AppendRecords). A failure leaves the file's old bytes.
  void Append(std::span<const Record> records);
  // The same for records given as EncodeRecord makes them, checked already (AppendEncoded).
  void AppendEncoded(std::span<const std::string_view> records);
  // Rewrites info.dat with `changes` by `rules` (RewriteRecords).
  void Rewrite(const RecordChanges& changes, const RewriteRules& rules);

 private:
  void Commit(const WriteOutcome& outcome);
  void AfterFailedAppend();
  // What an append adds to info.dat: how many bytes, and the last kSeenTailBytes of them.
  struct AddedEnd {
    std::int64_t size = 0;
    std::string tail;
  };
  // The AddedEnd of `records`, each written as `text(record)` and a line break, without the
  // whole append in one buffer.
  template <typename Records, typename Text>
  static AddedEnd EndOf(const Records& records, Text text) {
    AddedEnd end;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      const auto record = text(*it);
      end.size += static_cast<std::int64_t>(record.size() + 2);
      if (end.tail.size() < kSeenTailBytes) end.tail.insert(0, std::string(record) + "\r\n");
    }
    if (end.tail.size() > kSeenTailBytes) end.tail.erase(0, end.tail.size() - kSeenTailBytes);
    return end;
  }
  void FollowTail(const std::optional<std::string>& before, const FileStamp& from, const AddedEnd& added);
  // Runs `append`, which appends `added` to info.dat, and commits it.
  template <typename Append>
  void AppendBytes(const AddedEnd& added, Append append) {
    const std::optional<std::string> before = files_.seenTail;
    const FileStamp from = files_.seen;
    const bool wasSeen = known_ == from;
    try {
      Commit(append());
    } catch (const FileError&) {
      AfterFailedAppend();
      throw;
    }
    if (wasSeen && rules_.seenFollows) FollowTail(before, from, added);
  }

  ContactFiles& files_;
  LockScope lock_;
  const WriteRules rules_;
  FileStamp known_;
  bool changed_ = false;
};

}  // namespace tolvane
