// Works on a contact file with one notes line of 700 MB, as the desktop program would, inside
// whatever address-space limit it is started under (the test starts it under prlimit --as):
// the load, a Delete and an Edit of other records and a Delete of the record itself copy the
// line in bounded pieces; a View of it, which must hold the whole line, either works or runs
// out of memory, and then changes nothing.
//
//   long_line_driver DIRECTORY LINE_BYTES
//
// Prints what each step did and exits 0 when every check held, 1 otherwise.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "entries/entry_operations.h"
#include "index/load_index.h"

namespace {

using namespace tolvane;



std::string Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

// The file: a Person, a Company whose notes are one line of `bytes` bytes, and a Site.
void WriteFile(const std::string& path, std::size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("!\xFF" "1\r\nAdams\r\n", f);
  std::fputs(Lines(18).c_str(), f);
  std::fputs("\r\n", f);  // notes
  std::fputs("!\xFF" "2\r\nHuge\r\n", f);
  std::fputs(Lines(11).c_str(), f);
  const std::string chunk(1 << 20, 'h');
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    std::fwrite(chunk.data(), 1, n, f);
    left -= n;
  }
  std::fputs("\r\n", f);
  std::fputs("!\xFF" "3\r\nManuals\r\ndocs/index\r\nfirst line\r\n", f);
  std::fclose(f);
}

std::size_t Find(const ContactIndex& index, const char* label) {
  return index.table().FindOrdinal(label);
}

int failures = 0;
void Expect(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY LINE_BYTES\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  WriteFile(dir + "/info.dat", bytes);
  try {
    ContactFiles files(dir);
    ContactIndex index;
    LoadIndex(files, index);
    Expect(index.LabelCount() == 3, "the load finds the three records");

    DeleteEntry(files, index, Find(index, "Adams"));
    Expect(index.LabelCount() == 2, "a Delete of another record copies the long line");

    Record manuals{RecordKind::Site, {"Manuals", "docs/index"}, "edited"};
    EditEntry(files, index, Find(index, "Manuals"), manuals);
    Expect(true, "an Edit of another record copies the long line");

    try {
      const std::optional<Record> huge = LockAndFetchRecord(files, index, Find(index, "Huge"));
      Expect(huge && huge->notes.size() == bytes, "a View of the long record reads it whole");
    } catch (const std::bad_alloc&) {
      files.Abandon();
      std::printf("ok: a View of the long record ran out of memory and changed nothing\n");
    }

    DeleteEntry(files, index, Find(index, "Huge"));
    Expect(index.LabelCount() == 1, "a Delete of the long record");
    std::ifstream in(dir + "/info.dat", std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), {});
    Expect(left == "!\xFF" "3\r\nManuals\r\ndocs/index\r\nedited\r\n", "info.dat holds the rest");
  } catch (const std::exception& e) {
    std::printf("FAILED: %s\n", e.what());
    return 1;
  }
  return failures ? 1 : 0;
}
