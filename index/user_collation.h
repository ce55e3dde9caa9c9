#pragma once
// The order of the user's language: the collation of the locale that LC_ALL, LC_COLLATE or
// LANG names (the first of them set and not empty), from ICU's tailoring for it, with numbers
// in their numeric order. C and POSIX, and no locale at all, keep the root order as it is,
// digits one by one (kCollationTable).

#include <string>
#include <string_view>

namespace tolvane {

// The locale that orders text, from the environment's values (null where not set).
std::string CollationLocaleName(const char* lcAll, const char* lcCollate, const char* lang);

// ICU's name of a locale ("sv_SE.UTF-8@euro" is "sv_SE"); empty for C and POSIX ("C.UTF-8" too)
// and for none.
std::string IcuLocaleOf(std::string_view locale);

// Puts the order of `locale` (as LC_COLLATE names it) in use; the root order where ICU cannot
// give one that fits the table. Once, at start, before any index is loaded.
void UseCollationOf(std::string_view locale);

// UseCollationOf the locale of this process's environment.
void UseUserCollation();

}  // namespace tolvane
