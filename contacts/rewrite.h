#pragma once
// Rewriting info.dat whole: records deleted or replaced, the rest copied as they are.
//
// RewriteRecords reads info.dat once, checking on the way that it still matches what the
// caller knows of it, and writes its lines into a new info.dat beside it, without the records
// deleted and with the new lines of those replaced. A replaced record keeps its marker line
// byte for byte (its kind digit and whatever follows it) when its new record is of its kind.
// Once the new file is complete and on disk, the old file becomes info.bak when asked (the
// user's Delete and Edit): a second name of it, or a copy of its bytes where the file system
// has no hard links. Then the new file is renamed over info.dat. Each is put in place by one
// rename, info.bak first, so a failure or a crash at any instant leaves info.dat with either
// its old or its new contents, and info.bak with the old info.dat or its own old contents. A
// rewrite that finds the file changed leaves both files as they were. After success info.bak
// holds what info.dat held before, byte for byte, and is a plain file in the folder: whatever
// stood at that name (a symbolic link, a FIFO, a second name of info.dat) is replaced by the
// rename, never written through, and a directory there is first renamed aside whole. A
// rewrite that keeps no backup (the sync's) never looks at the name info.bak.
//
// The caller holds the folder's exclusive lock: commands rewrite through the write
// transaction (write_transaction.h), which takes it.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "contacts/contact_files.h"
#include "contacts/record_head.h"
#include "contacts/record_kind.h"

namespace tolvane {

// What the caller knows of the file: how many records it holds and, unless only the count is
// known, the label of record k, with the function that makes a label from a record's head.
class IndexCheck {
 public:
  using LabelFunction = std::string(const RecordHead&);
  IndexCheck(std::size_t count, std::size_t ordinal, std::string label, LabelFunction& labelOf)
      : count_(count), ordinal_(ordinal), label_(std::move(label)), labelOf_(&labelOf) {}
  // The count alone.
  explicit IndexCheck(std::size_t count) : count_(count), ordinal_(0), labelOf_(nullptr) {}

  std::size_t count() const { return count_; }
  std::size_t ordinal() const { return ordinal_; }  // 0: no label is checked
  const std::string& label() const { return label_; }
  bool Matches(const RecordHead& head) const { return !labelOf_ || (*labelOf_)(head) == label_; }

 private:
  std::size_t count_, ordinal_;
  std::string label_;
  LabelFunction* labelOf_;
};

// Record k (from 1) of each entry becomes its record, or is left out for none.
using RecordChanges = std::map<std::size_t, std::optional<Record>>;
// Records as the file holds them, by ordinal: each in EncodeRecord's form, its lines joined by
// CR LF without the last line's end (a rewrite writes every line with CR LF).
using RecordTexts = std::map<std::size_t, std::string>;
// The largest record a rewrite takes out whole for an undo.
inline constexpr std::size_t kLargestTaken = std::size_t{64} << 20;
// Records in that form, put in before record k of the file (k its count + 1: at its end), in
// the order given for one k.
using RecordInsertions = std::multimap<std::size_t, std::string>;

struct RewriteRules {
  IndexCheck check;
  // A record replaced by one of another kind starts with that kind's new marker line (the
  // sync, which takes the server's version whatever its kind). Otherwise such a change
  // throws IndexMismatch: the caller read the record as the kind it no longer is.
  bool kindMayChange = false;
  // The old info.dat becomes info.bak: the user's own changes, so that the state before the
  // last of them can be had back. A sync leaves info.bak alone.
  bool keepOldAsBackup = true;
  // Records put in between those of the file: an undo puts back what a change took out.
  RecordInsertions inserted = {};
  // The text that records deleted or replaced must still have, for those it names: an undo
  // changes only records that are as its change left them.
  RecordTexts expected = {};
  // When given, takes the text of every record deleted or replaced, which an undo puts back;
  // one larger than kLargestTaken is left out, never held whole in memory.
  RecordTexts* taken = nullptr;
};

// Rewrites info.dat with `changes`, and closes both handles. Throws StorageRefused for text
// the file cannot hold, before anything is written; FileError; and IndexMismatch, with nothing
// changed, when info.dat does not hold check.count() records, record check.ordinal() does not
// have the label of the check, a change or an insertion names no record of the file, a record
// changed is not as rules.expected has it, or a replaced record is of another kind than its
// new record and that may not change.
WriteOutcome RewriteRecords(ContactFiles& files, const RecordChanges& changes,
                            const RewriteRules& rules);

// Deletes or replaces one record, for a caller that opened info.dat with CopyToBackup.
class [[nodiscard]] Rewrite {
 public:
  Rewrite(Rewrite&& other) noexcept;
  Rewrite& operator=(Rewrite&&) = delete;
  ~Rewrite();

  // Writes info.dat anew without record k, and closes both files.
  WriteOutcome DeleteRecord(std::size_t k);
  // Writes info.dat anew with record k's marker line as it was and `body`'s fields and notes
  // after it, and closes both files. `body` must be of record k's kind.
  WriteOutcome ReplaceRecord(std::size_t k, const Record& body);
  // Both are RewriteRecords of that one change, keeping the old file as info.bak.

 private:
  friend Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);
  Rewrite(ContactFiles& files, const IndexCheck& check) : files_(&files), check_(check) {}
  WriteOutcome Change(std::size_t k, std::optional<Record> body);

  ContactFiles* files_;
  IndexCheck check_;
};

// For a rewrite whose new info.dat is complete and on disk but not yet in place (the caller
// holds the exclusive lock): the old info.dat becomes info.bak, by the rule above. Every
// rewrite that keeps a backup makes it here. Throws FileError.
void KeepOldAsBackup(ContactFiles& files);

// Opens info.dat for a rewrite (files.old reads it) and leaves it open until the change. It
// copies nothing: the backup is made by a second name of the old file once the new one is
// complete (KeepOldAsBackup). Throws FileError when info.dat cannot be read.
Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);

}  // namespace tolvane
