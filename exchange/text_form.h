#pragma once
// The forms in which a file to import may hold its text: UTF-8 (or, value by value, an older
// 8-bit character set), and UTF-16 and UTF-32 in either byte order. A byte-order mark tells
// each of them; UTF-16 without one is told by its zero bytes, since the ASCII of a vCard or
// CSV file has a zero in every other byte there. The readers of this folder read UTF-8: the
// other forms are converted while they are read, a piece at a time.

#include <cstddef>
#include <string>
#include <string_view>

#include "exchange/byte_source.h"

namespace tolvane {

enum class TextForm {
  Bytes,  // no mark: UTF-8, or an older 8-bit character set
  Utf8,   // UTF-8 with its byte-order mark
  Utf16LE,
  Utf16BE,
  Utf32LE,
  Utf32BE,
};

// How much of a file's start TextFormOf looks at.
inline constexpr std::size_t kTextFormHead = 4096;

// The form of the text that begins with `head`.
TextForm TextFormOf(std::string_view head);

// Whether every text in this form is Unicode: none of it is an older character set.
inline bool IsUnicode(TextForm form) { return form != TextForm::Bytes; }

// The text of `source`, in the form `form`, as UTF-8; the UTF-8 forms pass unchanged. A
// byte-order mark gives U+FEFF, which the readers skip at the start of a line. A code unit that
// is no character (a surrogate without its pair, a number over 0x10FFFF, bytes left over at the
// end) gives the byte 0xFF, which UTF-8 never holds, so that its value is refused, not changed.
// A failure of `source` is passed on.
ByteSource Utf8Source(ByteSource source, TextForm form);

// The same for text in memory.
std::string Utf8Of(std::string_view bytes, TextForm form);

}  // namespace tolvane
