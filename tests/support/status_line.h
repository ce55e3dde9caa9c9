#pragma once
// What a test driver tells the test that runs it: one line at a time, each in one write(2), so
// that a line is whole or absent however the driver is killed; bytes go on it as hex digits
// (support/bytes.h).

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/bytes.h"

namespace tolvane::testing {

class Status {
 public:
  explicit Status(int fd) : fd_(fd) {}
  void Say(std::string line) const {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(3);  // the test is gone: nobody is listening any more
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

}  // namespace tolvane::testing
