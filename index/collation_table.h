#pragma once
// The collation table: for each Windows-1252 byte its weights on the three levels, ranked to
// 1..255 per level. collation_table.cpp is made by make_collation_table from ICU.

#include <array>
#include <cstdint>

#include "index/collation.h"

namespace tolvane {

// The same shape serves the accent and case levels as the letter level.
struct CollationWeights {
  PrimaryWeights primary, secondary, tertiary;
  bool contracting;  // whether the byte weighs otherwise after some byte (see Contraction)
  bool simple;       // one weight on each level, and not contracting: most bytes
};

// A byte that weighs otherwise right after another: in "l·" the dot is an accent of the l.
struct Contraction {
  unsigned char previous, byte;
  CollationWeights weights;
};

struct CollationTable {
  std::array<CollationWeights, 256> bytes;
  std::array<Contraction, 4> contractions;  // the first `contractionCount` of them
  std::uint8_t contractionCount;
};

extern const CollationTable kCollationTable;

}  // namespace tolvane
