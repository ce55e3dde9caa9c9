#pragma once
// What the information windows show of a record: its fields composed into short phrases, one
// row each. Plain C++; the texts are the file's bytes.

#include <string>
#include <vector>

#include "contacts/record_kind.h"

namespace tolvane {

struct InfoRow {
  const char* caption;  // the caption label's text
  const char* value;    // the value label's object name
  std::string text;     // what the value label shows
};

// The rows of the information window of `record`'s kind, top to bottom. A row that names a
// field its kind does not have is a mistake of the program: std::logic_error.
std::vector<InfoRow> InfoRows(const Record& record);

}  // namespace tolvane
