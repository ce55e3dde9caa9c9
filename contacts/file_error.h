#pragma once
// File errors and the words of their codes.
//
// An error code, in every layer from the file-system seam up, is 0 for success and negative
// for a failure: -errno for a failed operating-system call, and -(kHandleError + n) for the
// handle's own error n (104: read or end test on a handle that is not open for reading,
// 105: write on a handle that is not open for writing, 200: not a plain file).

#include <string>

#include "contacts/error.h"

namespace tolvane {

inline constexpr int kHandleError = 4096;  // above every errno
inline constexpr int kNotOpenForInput = -(kHandleError + 104);
inline constexpr int kNotOpenForOutput = -(kHandleError + 105);
// A FIFO, a socket or a device where a plain file should be: never opened, never waited on.
// The error box says "File access denied" for it.
inline constexpr int kNotPlainFile = -(kHandleError + 200);

// The message for an error code, without the full stop the error box adds: the words of the
// error box of Add, Delete, Edit, View and the start-up ("File access denied", "I/O error 21").
// A handle's own code says its number, as a code the seam does not know does.
std::string FileErrorMessage(int code);
// The error in plain words, naming the file `path` ("out.vcf is a folder", "info.dat is a loop
// of links"), or "the file" when no path is known; with its full stop. For the command line and
// the windows that name the files they work on (Find, Import, Export, Sync).
std::string PlainFileErrorText(int code, const std::string& path);

// A file operation that failed: ErrorKind::File, or the kind of a subclass that says more.
class FileError : public Error {
 public:
  explicit FileError(int code, std::string path = {});
  // What the error box shows: the message followed by a full stop.
  std::string UserText() const { return FileErrorMessage(code()) + "."; }

 protected:
  FileError(ErrorKind kind, int code, std::string path);
};

// The failure test that follows every file operation.
inline void Check(int code) {
  if (code != 0) throw FileError(code);
}
// The failure test for an operation on the file `path`.
inline void Check(int code, const std::string& path) {
  if (code != 0) throw FileError(code, path);
}

}  // namespace tolvane
