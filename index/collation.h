#pragma once
// The order of the list as people read it, for Windows-1252 text. Every byte stands for up to
// three weights on each of three levels: the letter itself (its primary weight: "é", "E" and
// "e" share one; in the root order "æ" is "a" then "e", "ß" is "s" then "s"), its accent, and
// its case. Texts are compared letter by letter first; only texts equal in letters are compared
// by accents, and only texts equal in both by case. Characters the table ignores (control
// characters) weigh nothing on any level. The weights are those of the table in use
// (collation_table.h): ICU's root order for C and POSIX, else ICU's order for the user's locale,
// in which the list's order (CompareCollated, CopySortKey) also weighs a run of digits as the
// number it is ("Wikipédia 6" before "Wikipédia 24"); finding text weighs digits one by one. A
// pair of bytes that weighs otherwise together than apart is weighed so here only where the
// second changes ("l·", the dot an accent of the l), not where they weigh as one letter ("aa"
// in Danish: two a's here).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane {

// The primary weights of one byte, in order; `count` is 0 for an ignored character. Weights
// are 1..255, so a string of them never holds a zero byte.
struct PrimaryWeights {
  std::uint8_t count;
  std::uint8_t weight[3];
};
// The weights of the byte alone: a middle dot right after "l" or "L" weighs nothing on this
// level, which AppendPrimary and the comparisons take into account.
const PrimaryWeights& PrimaryOf(unsigned char byte);

// Appends the primary weights of `text` to `out`: the text without regard to case or accents,
// digits one by one, as bytes that compare as ComparePrimary does. Used for searching.
void AppendPrimary(std::string_view text, std::string& out);

// Writes the start of the sort key of `text` in the list's order, at most `size` bytes, to
// `out`; returns how many. The key is the primary weights, a 0, the secondary weights, a 0,
// the tertiary weights. Two keys cut to the same size and compared as bytes (the shorter padded with zeros) order their
// texts as CompareCollated does, or are equal.
std::size_t CopySortKey(std::string_view text, std::uint8_t* out, std::size_t size);

// Compares the start of `text` on the first level, as many weights as `primary` (made by
// AppendPrimary) holds, with `primary`: < 0, 0 when the text starts with it, or > 0. The texts
// that start with it stand together in the order of ComparePrimary.
int ComparePrimaryStart(std::string_view text, std::string_view primary);

// Compares on the first level only (letters without case or accents, digits one by one): < 0,
// 0 or > 0.
int ComparePrimary(std::string_view a, std::string_view b);

// Compares by letters, then accents, without regard to case ("é" equals "É", not "e"), digits
// one by one: < 0, 0 or > 0. What the command line means by finding text without regard to case.
int CompareNoCase(std::string_view a, std::string_view b);

// Compares by letters, then accents, then case: < 0, 0 or > 0; digits as numbers where the
// table weighs them so ("007" equals "7"). Two texts that differ only in ignored characters or
// leading zeros compare equal; the list then orders them by their exact bytes.
int CompareCollated(std::string_view a, std::string_view b);

// Whether the texts that start with `primary` (made by AppendPrimary) stand together in the
// list's order, as they always do unless the list weighs numbers and `primary` holds a digit
// or a character weighed among them ("2" starts "2" and "20", but "3" sorts between them).
bool StartsStandTogether(std::string_view primary);

// Whether `text` starts with `prefix` on the first level ("e" starts "Émile").
bool StartsWithPrimary(std::string_view text, std::string_view prefix);

}  // namespace tolvane
