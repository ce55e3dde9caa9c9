#include "exchange/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

ByteSource MemorySource(std::string_view text, std::size_t piece) {
  std::size_t pos = 0;
  return [text, piece, pos](char* buffer, std::size_t size) mutable -> long {
    const std::size_t n = std::min({size, piece, text.size() - pos});
    if (n) std::memcpy(buffer, text.data() + pos, n);
    pos += n;
    return static_cast<long>(n);
  };
}

}  // namespace tolvane
