#pragma once
// A spreadsheet runs a cell that begins with '=', '@', '+' or '-' as a formula, and takes an
// apostrophe before it as a mark that the cell is text. The CSV layouts we write put that mark
// before such a value (a telephone number, of digits and "+-()./ " alone, is no formula), and
// before a value that begins with an apostrophe itself; their readers take one mark off again.

#include <string>

namespace tolvane {

std::string MarkedAsText(const std::string& value);
// Our own layout's values: one leading apostrophe is always the mark.
std::string WithoutTextMark(const std::string& value);
// Another program's layout, which we may have written: an apostrophe is the mark only before
// what would be marked, so that a name such as "'Bob'" that its program wrote stays as it is.
std::string WithoutTextMarkBeforeFormula(const std::string& value);

}  // namespace tolvane
