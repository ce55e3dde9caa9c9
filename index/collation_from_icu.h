#pragma once
// The collation table computed from ICU's root collation: used by make_collation_table to write
// collation_table.cpp, and by the tests to check that the table written is still ICU's.

#include <string>

#include "index/collation_table.h"

namespace tolvane {

// The Unicode character of a Windows-1252 byte; the five bytes the code page leaves undefined
// stand for the C1 control characters of the same number, as in Cp1252ToUtf8.
char16_t UnicodeOfCp1252(unsigned char byte);

// Throws std::runtime_error when ICU fails or a character does not fit the table.
CollationTable CollationFromIcu();

// The source text of collation_table.cpp for `table`.
std::string CollationTableSource(const CollationTable& table);

}  // namespace tolvane
