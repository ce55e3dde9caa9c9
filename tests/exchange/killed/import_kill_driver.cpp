// Imports the files named after the folder into it in one import, duplicates allowed, and
// exits 0 when it is done; import_kill_tests kills it at random instants.
//
// Usage: import_kill_driver DIRECTORY FILE...
// With TOLVANE_TELL_APPEND_FD set to a file descriptor, one byte is written to it when the
// append's note is in place, so that the test can kill the import while it appends.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "exchange/import.h"

namespace {

class TellsTheAppend final : public tolvane::ForwardingFileSystem {
 public:
  explicit TellsTheAppend(int fd) : fd_(fd) {}
  int Rename(const std::string& from, const std::string& to) override {
    const int r = ForwardingFileSystem::Rename(from, to);
    if (r == 0 && to == tolvane::JournalPathOf(data_)) {
      const char byte = 'n';
      if (::write(fd_, &byte, 1) != 1) std::perror("import_kill_driver: tell");
    }
    return r;
  }
  std::string data_;

 private:
  int fd_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY FILE...\n", argv[0]);
    return 2;
  }
  try {
    tolvane::ContactFiles files(argv[1]);
    const char* tell = std::getenv("TOLVANE_TELL_APPEND_FD");
    TellsTheAppend telling(tell ? std::atoi(tell) : -1);
    telling.data_ = files.DataPath();
    if (tell) tolvane::SetFileSystem(&telling);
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
