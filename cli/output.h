#pragma once
// Where a command's text goes: one writer per stream that checks every write. Text is held
// in a buffer and written out when it grows and at the end.

#include <string>
#include <string_view>

#include "contacts/file_error.h"

namespace tolvane {

// The reader of the output went away (a pipe whose other end was closed): the command stops
// quietly, and successfully, since nobody wants the rest.
struct OutputClosed {};

// Writing the output failed; `code` is -errno. Told as a failure of "the standard output".
class OutputFailed : public FileError {
 public:
  explicit OutputFailed(int code) : FileError(code, "the standard output") {}
};

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  explicit Output(std::string* sink) : sink_(sink) {}
  ~Output();  // writes out what is left, ignoring errors: Flush reports them
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view text);
  // `text` and a line end.
  void Line(std::string_view text);
  // Writes out the buffer. Throws OutputClosed or OutputFailed.
  void Flush();

 private:
  int fd_ = -1;
  std::string* sink_ = nullptr;
  std::string buf_;
};

}  // namespace tolvane
