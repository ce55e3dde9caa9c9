#pragma once
// What the fuzz targets hold the engine to: a plain model of the contact file's line
// conventions and records, written for clarity rather than speed and sharing no code with
// the engine, and the scratch directory the targets put their files in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::fuzz {

using Lines = std::vector<std::string>;

// The lines every reader must see in `bytes`. A line ends at CR, and an LF right after that
// CR belongs to the line end; an LF alone is an ordinary character. The byte 0x1A ends the
// file: nothing from it on is read. A last line without a line end is a line too.
Lines ModelLines(std::string_view bytes);

// Where the first end-of-file mark stands, or the size of `bytes` when there is none.
std::size_t ModelEnd(std::string_view bytes);

// Each line followed by CR LF: the bytes a writer gives for `lines`.
std::string ModelBytes(const Lines& lines);

// Whether `line` opens a record: its first two bytes are "!" and 0xFF.
bool ModelMarker(std::string_view line);

// One record: the line number of its marker line and one past its last line.
struct ModelRecord {
  std::size_t marker = 0;
  std::size_t end = 0;
};

// Every record of `lines`, in order. Lines before the first marker line are in none.
std::vector<ModelRecord> ModelRecords(const Lines& lines);

// The kind digit of a record: its marker line's third byte, empty when there is none.
std::string ModelDigit(const Lines& lines, const ModelRecord& record);

// The number of fixed fields of a kind digit, 0 for a digit that names no kind.
std::size_t ModelFieldCount(std::string_view digit);

// The display label of a record as the start-up load must find it: a Person's from its first
// three body lines, a Company's or Site's from its first; body lines the record lacks are
// empty, and a record of no known kind has the empty label.
std::string ModelLabel(const Lines& lines, const ModelRecord& record);

// What reading record `record` gives: its fixed field lines are its first body lines, as many
// as its kind has, and those it lacks (cut short by the next marker line or the end) are
// empty; its notes are the body lines after them, joined with CR LF.
struct ModelFetch {
  Lines fields;
  std::string notes;
};
ModelFetch ModelRead(const Lines& lines, const ModelRecord& record);

// The lines before the first marker line.
std::size_t ModelLinesBefore(const Lines& lines, const std::vector<ModelRecord>& records);

// The lines of `lines` from `from` up to, not including, `to`.
Lines Slice(const Lines& lines, std::size_t from, std::size_t to);

// The scratch directory of this process, made on first use (in $TOLVANE_FUZZ_TMP, else
// /dev/shm when there is one, else the temporary directory) and removed at exit.
const std::string& Scratch();
std::string ScratchPath(const char* name);

// Plain file access for the targets themselves, not through the engine's seam.
void PutFile(const std::string& path, std::string_view bytes);
std::string GetFile(const std::string& path);
bool Exists(const std::string& path);
void RemoveFile(const std::string& path);
// The names in the scratch directory, sorted.
std::vector<std::string> ScratchEntries();

// Reports a broken invariant, with the input in hex, and aborts so that libFuzzer keeps the
// input as a crash.
[[noreturn]] void Fail(const std::string& what);
inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}
// The input of the run, for Fail's report.
void SetInput(const std::uint8_t* data, std::size_t size);

// Runs `body` on the input, turning an exception that escapes it into a failure.
int RunTarget(const std::uint8_t* data, std::size_t size, void (*body)(std::string_view));

// For messages: bytes in hex, the way a failure shows them.
std::string Hex(std::string_view bytes);
std::string Show(const Lines& lines);

}  // namespace tolvane::fuzz

// The two entry points libFuzzer calls: the scratch directory is made once, before the first
// input, and every input goes to `body` through RunTarget.
#define TOLVANE_FUZZ_TARGET(body)                                                  \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                             \
    tolvane::fuzz::Scratch();                                                      \
    return 0;                                                                      \
  }                                                                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return tolvane::fuzz::RunTarget(data, size, body);                             \
  }
