#pragma once
// UTF-8 text turned into the contact file's Windows-1252, transliterating to Latin letters,
// when asked, only the characters that Windows-1252 does not have.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

struct StorableText {
  std::optional<std::string> bytes;  // nothing when the text holds what cannot be stored
  bool transliterated = false;       // some of it was transliterated
  std::string offending;             // the first character that could not be stored as it is
};

// With `transliterate`, a run of characters that Windows-1252 lacks is transliterated by ICU
// ("Any-Latin; Latin-ASCII"), and what even that cannot give becomes "?".
StorableText ToStorableText(std::string_view utf8, bool transliterate);

// Whether `text` is ASCII without a control character but TAB, CR and LF: the text that the
// contact file holds as it is, which neither ToStorableText nor FindControl would change or
// find anything in.
bool IsPlainText(std::string_view text);

// Where `text` holds a C0 control character, which an import or a sync never stores: all of
// 0x00 to 0x1F but TAB, and CR and LF, which are the structure of lines; npos for none. (What
// is typed in a window follows contacts/storable.h alone.)
std::size_t FindControl(std::string_view text);

}  // namespace tolvane
