#pragma once
// The bytes of info.dat's format, each defined once, and the tests built on them: where a line
// starts and where a marker line begins. The records those lines make are record_reader.h's.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tolvane {

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
// What a writer ends each line with; a reader also takes a CR alone.
inline constexpr std::string_view kLineEnd = "\r\n";
// Nothing at or after this byte is read.
inline constexpr char kEndOfFileMark = '\x1A';
// A marker line's first two bytes. 0xFF is rare in text: searches look for it.
inline constexpr char kMarkerBang = '!';
inline constexpr char kMarkerByte = '\xFF';

// Whether `line` (a whole line, or at least its first two bytes) is a marker line.
inline bool IsMarkerLine(std::string_view line) {
  return line.size() >= 2 && line[0] == kMarkerBang && line[1] == kMarkerByte;
}

// The kind digit of a marker line (the line, or at least its first three bytes, without its
// line end): its third byte, 0 when it has none.
inline char DigitOf(std::string_view marker) { return marker.size() > 2 ? marker[2] : 0; }

// Whether a line starts right after the bytes `twoBefore` and `oneBefore`: after a CR, or after
// the LF of a CR LF. A missing byte is given as 0.
inline bool StartsLineAfter(char twoBefore, char oneBefore) {
  return oneBefore == kCR || (oneBefore == kLF && twoBefore == kCR);
}

// Whether a line starts at `p` of `block`, whose first byte starts a line.
inline bool LineStartsAt(std::string_view block, std::size_t p) {
  return p == 0 || StartsLineAfter(p >= 2 ? block[p - 2] : 0, block[p - 1]);
}

// Whether a marker line begins at `p` of `block`, whose first byte starts a line.
inline bool MarkerLineAt(std::string_view block, std::size_t p) {
  return p + 1 < block.size() && block[p] == kMarkerBang && block[p + 1] == kMarkerByte &&
         LineStartsAt(block, p);
}

// Where the first marker line at or after `from` begins, or the size of `block`.
inline std::size_t NextMarkerLine(std::string_view block, std::size_t from) {
  if (from >= block.size()) return block.size();
  if (MarkerLineAt(block, from)) return from;
  for (std::size_t p = from + 1; p < block.size();) {
    const void* hit = std::memchr(block.data() + p, kMarkerByte, block.size() - p);
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - block.data());
    if (MarkerLineAt(block, at - 1)) return at - 1;
    p = at + 1;
  }
  return block.size();
}

// Where the last marker line of `block` begins, when it is not at its first byte; else 0.
inline std::size_t LastMarkerLine(std::string_view block) {
  for (std::size_t p = block.size(); p > 1;) {
    const void* hit = memrchr(block.data() + 1, kMarkerByte, p - 1);
    if (!hit) break;
    p = static_cast<std::size_t>(static_cast<const char*>(hit) - block.data());
    if (p - 1 > 0 && MarkerLineAt(block, p - 1)) return p - 1;
  }
  return 0;
}

// How many bytes of `bytes` are read: those before the first end-of-file mark.
inline std::size_t DataEnd(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const void* mark = std::memchr(bytes.data(), kEndOfFileMark, bytes.size());
  return mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data()) : bytes.size();
}

}  // namespace tolvane
