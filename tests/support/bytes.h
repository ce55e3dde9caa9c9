#pragma once
// Whole files as bytes, bytes spelled as hex digits (so that they fit on a status line), and
// where two byte strings first differ, for the tests that compare files byte for byte.

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::testing {

inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The bytes that Hex spelled; nothing when `hex` is not an even run of lower-case hex digits.
inline std::optional<std::string> Unhex(std::string_view hex) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (hex.size() % 2) return std::nullopt;
  std::string out(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// The file's bytes; nothing when it cannot be opened.
inline std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Makes the file hold `bytes`; false when it could not.
[[nodiscard]] inline bool WriteWhole(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// Where `actual` first departs from `wanted`, with the bytes there, for a failure message.
inline std::string Difference(std::string_view actual, std::string_view wanted) {
  std::size_t at = 0;
  while (at < actual.size() && at < wanted.size() && actual[at] == wanted[at]) ++at;
  return std::to_string(actual.size()) + " bytes against " + std::to_string(wanted.size()) +
         ", first difference at byte " + std::to_string(at) + ": [" +
         Hex(actual.substr(at, 24)) + "] instead of [" + Hex(wanted.substr(at, 24)) + "]";
}

}  // namespace tolvane::testing
