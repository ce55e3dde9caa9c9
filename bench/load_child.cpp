// A fresh process that loads the contact file of the folder it is given and exits, printing
// its peak resident memory in bytes: the engine alone, without the desktop's libraries, so that
// the bench's load-process and rss figures measure the load and not the start of Qt.
#include <cstdio>
#include <exception>

#include "bench/bench_tools.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/user_collation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_child DIR\n");
    return 2;
  }
  try {
    tolvane::UseUserCollation();  // as the program does at start
    tolvane::ContactFiles files(argv[1]);
    tolvane::ContactIndex index;
    tolvane::LoadIndex(files, index);
    std::printf("%lld\n", tolvane::bench::PeakResidentBytes());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_child: %s\n", e.what());
    return 1;
  }
  return 0;
}
