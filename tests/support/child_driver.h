#pragma once
// A test driver as a child process, with what it says on its status pipe (status_line.h), for
// the tests that kill it at random instants.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::testing {

class ChildDriver {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `program` with `args`; its status pipe is descriptor 3. Other tests start drivers
  // at the same time from other threads: every descriptor is opened close-on-exec, so that no
  // driver holds another's pipe open, and the child does nothing but put its end of the pipe
  // at descriptor 3 and exec.
  ChildDriver(const char* program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<const char*> argv = {program};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (fds[1] == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(fds[1], 3) != 3) ::_exit(126);
      ::execv(program, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    if (pid_ < 0) throw std::runtime_error("fork failed");
  }
  ~ChildDriver() {
    if (pid_ > 0) Kill();
    if (fd_ >= 0) ::close(fd_);
  }
  ChildDriver(const ChildDriver&) = delete;
  ChildDriver& operator=(const ChildDriver&) = delete;

  // Reads what the driver says until `until`, or sooner once `enough` holds for all it has
  // said; false when its output ended first.
  template <typename Enough>
  bool ReadUntil(Clock::time_point until, Enough enough) {
    while (!enough(output_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return true;
      pollfd p{fd_, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r > 0 && !Take()) return false;
    }
    return true;
  }
  bool ReadUntil(Clock::time_point until) {
    return ReadUntil(until, [](const std::string&) { return false; });
  }
  // SIGKILL, then everything the driver said before it died. Gives the wait status.
  int Kill() {
    ::kill(pid_, SIGKILL);
    while (Take()) {
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }
  const std::string& output() const { return output_; }

 private:
  bool Take() {
    char buf[65536];
    ssize_t n;
    do n = ::read(fd_, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

}  // namespace tolvane::testing
