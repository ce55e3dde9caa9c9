#pragma once
// Deleting or replacing a record by rewriting info.dat whole through info.bak.
//
// CopyToBackup copies info.dat into info.bak, checking on the way that the file still matches
// the index; then DeleteRecord or ReplaceRecord writes the lines of info.bak back, without
// record k or with a new body for it. Each new file is written beside the old one and put in
// its place only when it is complete and on disk, so a failure or a crash at any instant
// leaves info.dat with either its old or its new contents. After success info.bak holds what
// info.dat held before.

#include <cstddef>
#include <string>

#include "contacts/contact_files.h"
#include "contacts/record_head.h"
#include "contacts/record_kind.h"

namespace tolvane {

// What the index says of the file: how many records it holds and the label of record k.
struct IndexCheck {
  std::size_t count = 0;
  std::size_t ordinal = 0;
  std::string label;
  std::string (*labelOf)(const RecordHead&) = nullptr;
};

// Copies info.dat to info.bak and leaves info.bak open for reading and the new info.dat open
// for writing. Throws IndexMismatch, with nothing written, when info.dat does not hold
// check.count records or record check.ordinal does not have the label check.label.
void CopyToBackup(ContactFiles& files, const IndexCheck& check);
// Writes info.bak back into info.dat without record k, and closes both.
void DeleteRecord(ContactFiles& files, std::size_t k);
// Writes info.bak back into info.dat with record k's marker line as it was and `body`'s fields
// and notes after it, and closes both. `body` must be of record k's kind.
void ReplaceRecord(ContactFiles& files, std::size_t k, const Record& body);

}  // namespace tolvane
