#pragma once
// A progress line on stderr ("12000 contacts read"), only when stderr is a terminal and only
// once a command has passed a few thousand contacts; ended with a line end when it is done.

#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

#include "cli/output.h"

namespace tolvane {

class Progress {
 public:
  Progress(Output& err, const char* what) : err_(err), what_(what) {}
  ~Progress() {
    try {
      if (shown_) err_.Line("");
    } catch (...) {  // a progress line is never worth a failure
    }
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // What the engine calls now and then; nothing when stderr is no terminal.
  std::function<void(std::size_t)> Callback() {
    if (!isatty(STDERR_FILENO)) return {};
    return [this](std::size_t count) {
      if (count < 5000) return;
      err_.Write("\r" + std::to_string(count) + " contacts " + what_);
      err_.Flush();
      shown_ = true;
    };
  }

 private:
  Output& err_;
  const char* what_;
  bool shown_ = false;
};

}  // namespace tolvane
