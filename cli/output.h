#pragma once
// Where a command's text goes: one writer per stream that checks every write. Text is held
// in a buffer and written out when it grows and at the end.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvane {

// The reader of the output went away (a pipe whose other end was closed): the command stops
// quietly, and successfully, since nobody wants the rest.
struct OutputClosed {};

// Writing the output failed; `code` is -errno.
class OutputFailed : public std::runtime_error {
 public:
  explicit OutputFailed(int code) : std::runtime_error("output failed"), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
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
