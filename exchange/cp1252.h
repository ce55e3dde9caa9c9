#pragma once
// The contact file's text is Windows-1252; everything that leaves or enters the program
// through this folder is UTF-8. Five bytes (0x81 0x8D 0x8F 0x90 0x9D) have no character in
// Windows-1252; like Windows itself, we map them to the C1 controls of the same number, so
// that every byte of the file has a character and comes back as itself.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The UTF-8 text of Windows-1252 bytes.
std::string Cp1252ToUtf8(std::string_view bytes);
// The Windows-1252 bytes of UTF-8 text, or nothing when it holds a character that
// Windows-1252 does not have. Invalid UTF-8 bytes are taken as Windows-1252 (the way a
// mislabelled file is usually meant).
std::optional<std::string> Utf8ToCp1252(std::string_view text);
// Latin-1 (ISO-8859-1) bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);
// Whether `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);
// The character `c` appended to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Text whose character set nobody declared, made UTF-8 in place: UTF-8 stays, and text in
// which not one character beyond ASCII is UTF-8 is an older 8-bit character set, taken as
// Windows-1252. False, with `text` as it was, for what no reading gives rightly: UTF-8 with
// bytes that are not (damaged, or two character sets mixed), and, with `utf8Only` (a file
// known to be Unicode), any byte that is not UTF-8.
bool UndeclaredToUtf8(std::string& text, bool utf8Only);

}  // namespace tolvane
