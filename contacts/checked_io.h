#pragma once
// The handle operations followed by the failure test: a failed operation throws FileError.

#include <string_view>

#include "contacts/file_error.h"
#include "contacts/text_file.h"

namespace tolvane {

inline bool AtEnd(TextFile& file) {
  bool end = false;
  Check(file.AtEnd(end));
  return end;
}

// Whether the next line passes the marker-line test: the start of the next record.
inline bool AtMarker(TextFile& file) {
  bool marker = false;
  Check(file.AtMarkerLine(marker));
  return marker;
}

// The next line, as a view valid until the next read of `file`.
inline std::string_view NextLine(TextFile& file) {
  std::string_view line;
  Check(file.NextLine(line));
  return line;
}

}  // namespace tolvane
