#pragma once
// Deleting or replacing a record by rewriting info.dat whole, keeping the old file as info.bak.
//
// CopyToBackup opens info.dat and gives back the Rewrite through which the one change is made:
// DeleteRecord or ReplaceRecord reads info.dat once, checking on the way that it still matches
// the index, and writes its lines into a new info.dat, without record k or with a new body for
// it. Once the new file is complete and on disk, the old file becomes info.bak: a second name
// of it, or a copy of its bytes where the file system has no hard links. Then the new file is
// renamed over info.dat. Each is put in place by one rename, info.bak first, so a failure or a
// crash at any instant leaves info.dat with either its old or its new contents, and info.bak
// with the old info.dat or its own old contents. A Rewrite that makes neither change, or that
// finds the file changed, leaves both files as they were. After success info.bak holds what
// info.dat held before, byte for byte, and is a plain file in the folder: whatever stood at
// that name (a symbolic link, a FIFO, a second name of info.dat) is replaced by the rename,
// never written through, and a directory there is first renamed aside whole.
//
// The caller holds the folder's exclusive lock from CopyToBackup to the end of the change.

#include <cstddef>
#include <string>

#include "contacts/contact_files.h"
#include "contacts/record_head.h"
#include "contacts/record_kind.h"

namespace tolvane {

// What the index says of the file: how many records it holds and the label of record k, with
// the function that makes a label from a record's head.
class IndexCheck {
 public:
  using LabelFunction = std::string(const RecordHead&);
  IndexCheck(std::size_t count, std::size_t ordinal, std::string label, LabelFunction& labelOf)
      : count_(count), ordinal_(ordinal), label_(std::move(label)), labelOf_(&labelOf) {}

  std::size_t count() const { return count_; }
  std::size_t ordinal() const { return ordinal_; }
  const std::string& label() const { return label_; }
  bool Matches(const RecordHead& head) const { return (*labelOf_)(head) == label_; }

 private:
  std::size_t count_, ordinal_;
  std::string label_;
  LabelFunction* labelOf_;
};

class [[nodiscard]] Rewrite {
 public:
  Rewrite(Rewrite&& other) noexcept;
  Rewrite& operator=(Rewrite&&) = delete;
  ~Rewrite();

  // Writes info.dat anew without record k, and closes both files.
  WriteOutcome DeleteRecord(std::size_t k);
  // Writes info.dat anew with record k's marker line as it was and `body`'s fields and notes
  // after it, and closes both files. `body` must be of record k's kind. Text the file cannot
  // hold is refused with StorageRefused before anything is written.
  WriteOutcome ReplaceRecord(std::size_t k, const Record& body);
  // Both throw IndexMismatch, with nothing changed, when info.dat does not hold check.count()
  // records, record check.ordinal() does not have the label of the check, or there is no
  // record k of body's kind.

 private:
  friend Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);
  Rewrite(ContactFiles& files, const IndexCheck& check) : files_(&files), check_(check) {}
  WriteOutcome WriteBack(std::size_t k, const Record* body);  // no body: k is deleted

  ContactFiles* files_;
  IndexCheck check_;
};

// For a rewrite whose new info.dat is complete and on disk but not yet in place (the caller
// holds the exclusive lock): the old info.dat becomes info.bak, by the rule above. Every
// rewrite of info.dat makes its backup here. Throws FileError.
void KeepOldAsBackup(ContactFiles& files);

// Opens info.dat for the rewrite (files.bak reads it) and leaves it open until the change.
// Throws FileError when it cannot be read.
Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);

}  // namespace tolvane
