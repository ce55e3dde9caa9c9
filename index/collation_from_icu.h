#pragma once
// Collation tables computed from ICU: the root order that make_collation_table writes to
// collation_table.cpp (and the tests check is still ICU's), and the user's locale's at start.

#include <string>
#include <vector>

#include "index/collation_table.h"

namespace tolvane {

// The Unicode character of a Windows-1252 byte; the five bytes the code page leaves undefined
// stand for the C1 control characters of the same number, as in Cp1252ToUtf8.
char16_t UnicodeOfCp1252(unsigned char byte);

struct CollationSource {
  std::string locale;      // ICU's name of it ("sv_SE"); empty for the root order
  bool numbers = false;    // whether the list weighs a run of digits as a number
  // Whether pairs of bytes that weigh otherwise together are looked for among all 65,536
  // rather than among the locale's tailored strings and the root's pairs (a few ms, not tens).
  bool everyPair = false;
};

struct IcuCollation {
  CollationTable table;
  // The pairs of bytes that weigh as one letter in ICU's order ("aa" in Danish), where the
  // first byte would have to weigh otherwise, and any beyond the eight the table holds: the
  // table weighs them one by one.
  std::vector<std::string> pairsLeftOut;
};

// Throws std::runtime_error when ICU fails or the characters do not fit a table.
IcuCollation CollationFromIcu(const CollationSource& source = {});

// The source text of collation_table.cpp for `table`.
std::string CollationTableSource(const CollationTable& table);

}  // namespace tolvane
