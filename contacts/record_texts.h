#pragma once
// The text of every record of info.dat, for a change that many records may make (a sync) to be
// told from the file before and after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contacts/contact_files.h"

namespace tolvane {

// A record's text in the form a rewrite takes it out (RecordTexts in rewrite.h); of one larger
// than kLargestTaken, which is never kept for an undo, only its size and hash, enough to tell
// whether it changed.
struct HeldRecordText {
  HeldRecordText(std::string whole) : text(std::move(whole)) {}  // NOLINT: a text is held whole
  HeldRecordText(std::uint64_t hash, std::size_t size) : hash(hash), size(size) {}

  std::optional<std::string> text;  // none for a large record
  std::uint64_t hash = 0;           // of a large record's text
  std::size_t size = 0;

  bool operator==(const HeldRecordText& other) const {
    return text ? other.text == text : !other.text && hash == other.hash && size == other.size;
  }
};

// Record k's text at [k - 1].
using AllRecordTexts = std::vector<HeldRecordText>;

// Reads them under the folder's shared lock; no info.dat holds none. Throws FileError and
// FolderBusy.
AllRecordTexts ReadAllRecordTexts(ContactFiles& files);

}  // namespace tolvane
