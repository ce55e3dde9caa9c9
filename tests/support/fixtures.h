#pragma once
// Byte-level building blocks for contact files, sample records of the three kinds, and a
// runner that makes one file-system call fail and reports what came of it.
//
// The bytes are built here from the file format alone (field counts written out, marker
// bytes spelled out), never through the engine, so a fault in the engine cannot hide itself.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/record_kind.h"
#include "support/faulty_fs.h"

namespace tolvane::testing {

// The lines, each followed by CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

inline std::size_t FieldCount(RecordKind kind) {
  switch (kind) {
    case RecordKind::Person: return 19;
    case RecordKind::Company: return 12;
    case RecordKind::Site: return 2;
  }
  return 0;
}

// A record of `kind` whose first fields are `leading` and whose other fields are empty.
inline Record MakeRecord(RecordKind kind, std::vector<std::string> leading,
                         std::string notes = {}) {
  leading.resize(FieldCount(kind));
  return Record{kind, std::move(leading), std::move(notes)};
}

// The bytes of a record as it is stored: the marker line "!", 0xFF, kind digit; one line per
// field; the notes text in one piece followed by one line end.
inline std::string RecordBytes(const Record& r) {
  std::string out = "!\xFF";
  out += static_cast<char>('0' + static_cast<int>(r.kind));
  out += "\r\n";
  for (const std::string& value : r.fields) out += value + "\r\n";
  return out + r.notes + "\r\n";
}

inline Record SmithPerson() {
  return MakeRecord(RecordKind::Person, {"Smith", "John", "Jo", "", "", "1970-01-01"},
                    "met at\r\nthe fair");
}
inline Record AcmeCompany() {
  return MakeRecord(RecordKind::Company, {"Acme", "1 Road"}, "a\r\n");
}
inline Record ManualsSite() {
  return Record{RecordKind::Site, {"Manuals", "docs/index"}, "first line\r\nsecond line"};
}

// Names parameterised tests after their case's `name`.
struct ByName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// Prints a case as its name, so that test lists show the name rather than the struct's bytes.
// A test file makes it visible to GoogleTest with `using testing::PrintTo;`.
template <typename Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The errors the fault sweeps inject, with what the user is then shown.
struct InjectedError {
  int err;
  const char* userText;
  const char* name;
};
inline const InjectedError kInjectedErrors[] = {
    {ENOSPC, "Disk full.", "ENOSPC"},
    {EIO, "I/O error 5.", "EIO"},
    {EACCES, "File access denied.", "EACCES"},
    {EMFILE, "Too many open files.", "EMFILE"},
};

// What came of running some file work with one call made to fail.
struct FaultRun {
  bool threw = false;        // a FileError was raised
  int code = 0;              // its code
  std::string userText;      // its text for the user
  std::string failedCall;    // the call that was made to fail; empty when none was reached
  long calls = 0;            // calls made in all
  std::vector<int> openFds;  // descriptors still open afterwards
  std::vector<std::string> log;
  std::vector<std::string> targets;  // for each call, the last part of its path
};

// Runs `work` with call `n` (1-based; 0 for none) failing with `err`, and every Link with
// `refuseLinks` unless it is 0. A FileError is caught and described; any other exception goes
// on to the test.
template <typename Work>
FaultRun RunFailingCall(long n, int err, Work&& work, int refuseLinks = 0) {
  FaultyFileSystem fs;
  fs.FailCall(n, err);
  fs.RefuseLinks(refuseLinks);
  FaultRun run;
  {
    ScopedFileSystem scope(&fs);
    try {
      work();
    } catch (const FileError& e) {
      run.threw = true;
      run.code = e.code();
      run.userText = e.UserText();
    }
  }
  run.failedCall = fs.failed() ? fs.failedCall() : "";
  run.calls = fs.calls();
  run.openFds = fs.openFds();
  run.log = fs.log();
  run.targets = fs.targets();
  return run;
}

// Whether call n (1-based) of a run whose calls and their targets are `log` and `targets` is
// one of those that hold the old info.bak open over its rename and release it: the first look
// at the name, and every call on a descriptor of it. A failure of one only leaves the rename
// to free its blocks.
inline bool HoldsOldBackup(const std::vector<std::string>& log,
                           const std::vector<std::string>& targets, long n) {
  const auto& name = log[n - 1];
  if (targets[n - 1] != "info.bak") return false;
  if (name == "Open" || name == "Stat" || name == "Close") return true;
  return name == "StatLink" &&
         std::find(targets.begin(), targets.end(), "info.bak") - targets.begin() == n - 1;
}
inline bool HoldsOldBackup(const FaultRun& run, long n) {
  return HoldsOldBackup(run.log, run.targets, n);
}

// The names in `dir` (and its subdirectories) of temporary files: NAME.tmp-XXXXXXXXXXXXXXXX.
inline std::vector<std::string> TempFilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

}  // namespace tolvane::testing
