#pragma once
// The file's Windows-1252 texts on their way out, and the search of TEXT in a record.

#include <optional>
#include <string>
#include <string_view>

#include "contacts/record_kind.h"

namespace tolvane {

// `bytes` of the file as UTF-8 for a line of output: tabs, line feeds and the other control
// characters are blanks, so a value never breaks a line or a column.
std::string OutputText(std::string_view bytes);
// What a search for the UTF-8 `text` looks for in the file's bytes; nothing when it holds a
// character that the file cannot hold, so that nothing matches.
std::optional<std::string> SearchBytes(std::string_view text);
// Whether any field or the notes of `record` hold `needle` without regard to case.
bool RecordHolds(const Record& record, std::string_view needle);
// The value of the field `name` of `record`; empty when its kind has no such field.
std::string_view FieldValue(const Record& record, std::string_view name);

}  // namespace tolvane
