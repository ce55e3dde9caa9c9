#pragma once
// A record as the file holds it: its marker line, one line per field, then the notes. Every
// writer of records lays them out here: the append, the rewrite and the import.

#include <string>
#include <string_view>

#include "contacts/record_kind.h"
#include "contacts/text_file.h"

namespace tolvane {

// The record's lines joined by CR LF, without the last line's end, after `markerLine`: the
// marker line a record of its kind starts with, or, for a record replaced in place, the one it
// had, byte for byte.
std::string EncodeRecord(const Record& record, std::string_view markerLine);
// The same after a new marker line of the record's kind.
std::string EncodeRecord(const Record& record);
// The marker line of a record's text as EncodeRecord makes it (its first line).
std::string_view MarkerLineOf(std::string_view recordText);

// Writes the record's lines to `out`, each followed by CR LF. Throws FileError.
void WriteRecord(TextFile& out, std::string_view markerLine, const Record& record);

}  // namespace tolvane
