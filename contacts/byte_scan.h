#pragma once
// Searching text for either of two bytes. std::string_view::find_first_of looks every byte up
// in its set one by one; two memchr scans are many times faster on long text.

#include <cstring>
#include <string_view>

namespace tolvane {

// The position of the first `a` or `b` in `text` at or after `from`, or npos.
inline std::size_t FindEither(std::string_view text, char a, char b, std::size_t from = 0) {
  if (from >= text.size()) return std::string_view::npos;
  const char* begin = text.data() + from;
  std::size_t n = text.size() - from;
  const void* first = std::memchr(begin, a, n);
  if (first) n = static_cast<std::size_t>(static_cast<const char*>(first) - begin);
  const void* second = std::memchr(begin, b, n);
  const void* hit = second ? second : first;
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
             : std::string_view::npos;
}

}  // namespace tolvane
