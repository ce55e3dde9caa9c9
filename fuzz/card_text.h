#pragma once
// What the targets that read cards hold every card's text to.

#include <string>
#include <string_view>

#include "exchange/cp1252.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {

// A card's group, name or value: UTF-8 without a line break, which an escape stands for.
inline void CheckText(std::string_view text, const std::string& what) {
  if (!IsUtf8(text) || text.find_first_of("\r\n") != std::string_view::npos)
    Fail(what + " is not UTF-8 without line breaks: " + Hex(text));
}

}  // namespace tolvane::fuzz
