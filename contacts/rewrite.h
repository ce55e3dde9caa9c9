#pragma once
// Deleting or replacing a record by rewriting info.dat whole through info.bak.
//
// CopyToBackup copies info.dat into a new backup file, checking on the way that the file still
// matches the index, and gives back the Rewrite through which the one change is made: DeleteRecord
// or ReplaceRecord puts the copy in place as info.bak and writes its lines back into a new info.dat,
// without record k or with a new body for it. A Rewrite that makes neither change leaves
// info.bak as it was. Each new file is written beside the old one and put in its place only
// when it is complete and on disk, so a failure or a crash at any instant leaves info.dat with
// either its old or its new contents. After success info.bak holds what info.dat held before.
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

 private:
  friend Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);
  Rewrite(ContactFiles& files, std::size_t count) : files_(&files), count_(count) {}
  template <typename OnRecordK>
  WriteOutcome WriteBack(std::size_t k, OnRecordK onRecordK);

  ContactFiles* files_;
  std::size_t count_;  // the records of the copy
};

// Copies info.dat to a new backup file and leaves it open until the change. Throws
// IndexMismatch, with nothing written, when info.dat does not hold check.count() records or
// record check.ordinal() does not have the label of the check.
Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check);

}  // namespace tolvane
