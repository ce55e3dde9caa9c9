#pragma once
// File errors and their messages.
//
// An error code, in every layer from the file-system seam up, is 0 for success and negative
// for a failure: -errno for a failed operating-system call, and -(kHandleError + n) for the
// handle's own error n (104: read or end test on a handle that is not open for reading,
// 105: write on a handle that is not open for writing).

#include <stdexcept>
#include <string>

namespace tolvane {

inline constexpr int kHandleError = 4096;  // above every errno
inline constexpr int kNotOpenForInput = -(kHandleError + 104);
inline constexpr int kNotOpenForOutput = -(kHandleError + 105);

// The message for an error code, without the full stop the error box adds.
std::string FileErrorMessage(int code);

class FileError : public std::runtime_error {
 public:
  explicit FileError(int code);
  int code() const { return code_; }
  // What the user is shown: the message followed by a full stop.
  std::string UserText() const { return FileErrorMessage(code_) + "."; }

 private:
  int code_;
};

// The failure test that follows every file operation.
inline void Check(int code) {
  if (code != 0) throw FileError(code);
}

}  // namespace tolvane
