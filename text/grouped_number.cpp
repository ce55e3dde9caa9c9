/*
 * Writes a count in decimal with a comma before each further group of three digits.
 */
#include "text/grouped_number.h"

namespace tolvane {

std::string GroupedNumber(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 12345 the comma comes at i = 2, where three digits remain; i > 0 prevents ",999".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace tolvane
