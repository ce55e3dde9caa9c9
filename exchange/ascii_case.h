#pragma once
// Case without regard to locale, for the ASCII names of vCard properties, parameters and
// markers, and of file name endings: only A-Z and a-z change.

#include <algorithm>
#include <string>
#include <string_view>

namespace tolvane {

inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline void AssignUpper(std::string& out, std::string_view s) {
  out.assign(s);
  for (char& c : out) c = AsciiUpper(c);
}
inline std::string Upper(std::string_view s) {
  std::string out;
  AssignUpper(out, s);
  return out;
}
inline std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline bool SameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}
inline bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}
inline bool EndsNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace tolvane
