// make_collation_table FILE: writes the collation table computed from ICU to FILE
// (index/collation_table.cpp), the root order that C and POSIX use.
#include <cstdio>
#include <exception>
#include <fstream>

#include "index/collation_from_icu.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_collation_table index/collation_table.cpp\n");
    return 2;
  }
  try {
    std::ofstream out(argv[1], std::ios::binary);
    out << tolvane::CollationTableSource(tolvane::CollationFromIcu({.everyPair = true}).table);
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_collation_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
