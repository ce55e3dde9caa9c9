#pragma once
// The collation table: for each Windows-1252 byte its weights on the three levels, ranked to
// 1..255 per level. kCollationTable, the root order of C and POSIX, is collation_table.cpp,
// made by make_collation_table from ICU; the table of the user's locale is made from ICU at
// start (collation_from_icu.h, user_collation.h).

#include <array>
#include <cstdint>

#include "index/collation.h"

namespace tolvane {

// The same shape serves the accent and case levels as the letter level.
struct CollationWeights {
  PrimaryWeights primary, secondary, tertiary;
  bool contracting;  // whether the byte weighs otherwise after some byte (see Contraction)
  bool simple;       // one weight on each level, not contracting, no digit of a number: most bytes
  bool digit;        // weighed in the list's order with the digits beside it as one number
};

// A byte that weighs otherwise right after another: in "l·" the dot is an accent of the l.
struct Contraction {
  unsigned char previous, byte;
  CollationWeights weights;
};

struct CollationTable {
  std::array<CollationWeights, 256> bytes;
  std::array<Contraction, 8> contractions;  // the first `contractionCount` of them
  std::uint8_t contractionCount;
  // Where digits are weighed as numbers in the list's order, a number's first weight on each
  // level: on the first it is followed by the count of its digits (leading zeros left out; see
  // kShortNumber) and the digits' own weights, so that "6" sorts before "24"; on the other two
  // it is the number's only weight. All counts 0 where digits weigh one by one.
  CollationWeights number;
};

extern const CollationTable kCollationTable;

// The table the comparisons of collation.h use: kCollationTable until UseCollation.
const CollationTable& ActiveCollation();
// Puts `table` in use, which must live as long as it is: before any index is loaded or sorted,
// as the order of a sorted list changes with it.
void UseCollation(const CollationTable& table);

// The weights that give the count of a number's digits: one weight up to kShortNumber digits,
// kShortNumber + 1 and a second weight for longer ones; a number holds at most kNumberDigits
// digits, and a longer run of digits weighs as several numbers.
constexpr unsigned kShortNumber = 30, kNumberDigits = 254;

}  // namespace tolvane
