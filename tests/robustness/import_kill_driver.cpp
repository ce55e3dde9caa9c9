// Imports the files named after the folder into it in one import, duplicates allowed, and
// exits 0 when it is done; kill_imports_test kills it at random instants.
//
// Usage: import_kill_driver DIRECTORY FILE...

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "exchange/import.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY FILE...\n", argv[0]);
    return 2;
  }
  try {
    tolvane::ContactFiles files(argv[1]);
    const std::vector<std::string> paths(argv + 2, argv + argc);
    tolvane::ImportOptions options;
    options.allowDuplicates = true;
    tolvane::ImportFiles(files, paths, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
