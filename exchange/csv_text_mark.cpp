#include "exchange/csv_text_mark.h"

#include <string_view>

namespace tolvane {
namespace {

constexpr char kTextMark = '\'';

bool LooksLikeFormula(std::string_view value) {
  if (value.empty()) return false;
  switch (value.front()) {
    case '=':
    case '@':
    case kTextMark: return true;
    case '+':
    case '-': return value.find_first_not_of("0123456789 +-()./") != std::string_view::npos;
    default: return false;
  }
}

}  // namespace

std::string MarkedAsText(const std::string& value) {
  return LooksLikeFormula(value) ? kTextMark + value : value;
}

std::string WithoutTextMark(const std::string& value) {
  return value.starts_with(kTextMark) ? value.substr(1) : value;
}

std::string WithoutTextMarkBeforeFormula(const std::string& value) {
  return value.starts_with(kTextMark) && LooksLikeFormula(std::string_view(value).substr(1)) ? value.substr(1)
                                                                                           : value;
}

}  // namespace tolvane
