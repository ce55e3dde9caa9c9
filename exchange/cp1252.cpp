#include "exchange/cp1252.h"

#include <cstdint>
#include <cstring>

namespace tolvane {
namespace {

// The characters of 0x80 to 0x9F; the five bytes without one keep their C1 control.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// Decodes one UTF-8 character at text[i]; its length in `length`, or 0 when the bytes there
// are not a well-formed character (overlong forms and surrogates included).
char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  length = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  std::size_t n;
  char32_t c;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(k) & 0x3F);
  }
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  length = n;
  return c;
}

// Where the first byte that is not ASCII is, at or after `i`: most text is ASCII throughout.
// Eight bytes at a time while none of them has its high bit.
std::size_t SkipAscii(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHighBits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t ascii = SkipAscii(bytes, i);  // a run of ASCII is the same bytes
    out.append(bytes.substr(i, ascii - i));
    if ((i = ascii) == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[i]);
    AppendUtf8(out, b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) AppendUtf8(out, static_cast<unsigned char>(ch));
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = SkipAscii(text, 0), n = 0; i < text.size(); i = SkipAscii(text, i + n)) {
    DecodeUtf8(text, i, n);
    if (n == 0) return false;
  }
  return true;
}

bool UndeclaredToUtf8(std::string& text, bool utf8Only) {
  bool utf8 = false, other = false;  // characters beyond ASCII that are UTF-8, bytes that are not
  for (std::size_t i = SkipAscii(text, 0), n = 0; i < text.size(); i = SkipAscii(text, i + n)) {
    DecodeUtf8(text, i, n);
    if (n == 0) {
      other = true;
      n = 1;
    } else {
      utf8 = true;
    }
  }
  if (!other) return true;
  if (utf8 || utf8Only) return false;
  text = Cp1252ToUtf8(text);
  return true;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    const std::size_t ascii = SkipAscii(text, i);
    if (ascii > i) {  // a run of ASCII is the same bytes
      out.append(text.substr(i, ascii - i));
      n = ascii - i;
      continue;
    }
    const char32_t c = DecodeUtf8(text, i, n);
    if (n == 0) {  // not UTF-8: the byte stands for itself
      out += text[i];
      n = 1;
      continue;
    }
    if (c >= 0xA0 && c <= 0xFF) {
      out += static_cast<char>(c);
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == c) found = k;
    if (found < 0) return std::nullopt;
    out += static_cast<char>(0x80 + found);
  }
  return out;
}

}  // namespace tolvane
