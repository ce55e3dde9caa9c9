#pragma once
// The head of a record: its kind digit and the lines that make its display label, its first
// field lines, read by the rule of record_reader.h: a marker line met sooner ends the record
// early, and the missing label lines stay empty.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "contacts/record_format.h"
#include "contacts/text_file.h"

namespace tolvane {

// A label line keeps at most its first 4096 bytes, in the label and in memory: far more than
// the list can show, and a bound for a hostile file whose name lines are megabytes long.
inline constexpr std::size_t kLabelPartLimit = 4096;

struct RecordHead {
  char digit = 0;                     // the marker line's third character, 0 when it has none
  std::array<std::string, 3> labels;  // label lines in field order, each cut at kLabelPartLimit;
                                      // unused ones stay empty
};

// Reads the head of the record whose marker line `marker` (at least its first three bytes) was
// just read from `in`, leaving a marker line that ends the record early unread. Each label
// line read is also written whole to `copy` when one is given. Throws FileError.
void ReadHead(TextFile& in, std::string_view marker, RecordHead& head, TextFile* copy = nullptr);
// The head of a record of kind `digit` with these field values, as a reader of the file finds
// it: a field line that passes the marker-line test ends the label lines.
RecordHead HeadOf(char digit, std::span<const std::string> fields);

}  // namespace tolvane
