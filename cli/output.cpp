#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

namespace tolvane {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Output::~Output() {
  try {
    Flush();
  } catch (...) {
  }
}

void Output::Write(std::string_view text) {
  buf_.append(text);
  if (buf_.size() >= kChunk) Flush();
}

void Output::Line(std::string_view text) {
  buf_.append(text);
  buf_ += '\n';
  if (buf_.size() >= kChunk) Flush();
}

void Output::Flush() {
  if (sink_) {
    sink_->append(buf_);
    buf_.clear();
    return;
  }
  std::size_t done = 0;
  while (done < buf_.size()) {
    const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      buf_.clear();
      if (err == EPIPE) throw OutputClosed{};
      throw OutputFailed(-err);
    }
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

}  // namespace tolvane
