// Killed at any instant while it undoes and redoes: a child process (undo_driver) deletes a
// record of a contact file of about 2 MB, then undoes and redoes that Delete in turn, and is
// killed with SIGKILL at a random instant. After each kill info.dat must hold, byte for byte,
// the file with the record or the file without it, the one the step in progress started from
// or the one it makes; info.bak, when there is one, one of the two as well; and the next
// driver must load it, whatever temporary files the kill left, and go on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#ifndef UNDO_DRIVER
#error "UNDO_DRIVER must name the undo_driver program"
#endif

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

// The driver as a child process; what it said up to its kill.
class Driver {
 public:
  Driver(const std::string& directory, std::size_t k) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string kText = std::to_string(k);
    const char* argv[] = {UNDO_DRIVER, directory.c_str(), kText.c_str(), "3", nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      if (fds[1] == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(fds[1], 3) != 3) ::_exit(126);
      ::execv(UNDO_DRIVER, const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Driver() {
    if (pid_ > 0) Kill();
    ::close(fd_);
  }
  // Reads what it says until `until` or until it has said "ready"; false when it ended.
  bool ReadUntil(Clock::time_point until, bool untilReady) {
    while (!(untilReady && said_.find('\n') != std::string::npos)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return true;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && !Take()) return false;
    }
    return true;
  }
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
  const std::string& said() const { return said_; }

 private:
  bool Take() {
    char buf[4096];
    ssize_t n;
    do n = ::read(fd_, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    said_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string said_;
};

// What the driver's report says of the file: whether it holds the record after the last step
// done, and whether a step was in progress at the kill.
struct Report {
  bool withRecord = true, inFlight = false;
  std::string problem;
};

Report Follow(const std::string& said) {
  Report report;
  bool next = true;  // what the step in progress makes
  std::size_t begin = 0;
  for (std::size_t end; (end = said.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = said.substr(begin, end - begin);
    if (line.starts_with("ready")) continue;
    if (line == "delete" || line == "redo" || line == "undo") {
      next = line == "undo";
      report.inFlight = true;
    } else if (line == "done" && report.inFlight) {
      report.withRecord = next;
      report.inFlight = false;
    } else {
      report.problem = "the driver said \"" + line.substr(0, 200) + "\"";
    }
  }
  return report;
}

TEST(UndoKilled, TheFileHoldsTheRecordOrNotNeverAnythingElse) {
  testing::TempDir dir;
  std::string with, without;
  const std::size_t k = 4321;
  for (std::size_t i = 1; i <= 9000; ++i) {
    const std::string record = testing::RecordBytes(testing::MakeRecord(
        RecordKind::Person, {"Lindqvist " + std::to_string(i), "Maren", "", "", "", "1981-04-02",
                             std::to_string(i) + " Harbour Road"},
        "Met at the ferry\r\nCall after 6"));
    with += record;
    if (i != k) without += record;
  }
  std::mt19937 random(22);
  int kills = 0, withTemporaries = 0, inFlight = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    dir.Write("info.dat", with);
    std::filesystem::remove(dir / "info.bak");
    Driver driver(dir.path(), k);
    ASSERT_TRUE(driver.ReadUntil(Clock::now() + std::chrono::seconds(60), true)) << driver.said();
    ASSERT_EQ(driver.said().substr(0, driver.said().find('\n')), "ready 9000");
    driver.ReadUntil(Clock::now() + std::chrono::milliseconds(random() % 80), false);
    const int status = driver.Kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << driver.said().substr(driver.said().size() - 200);
    ++kills;
    const Report report = Follow(driver.said());
    ASSERT_EQ(report.problem, "");
    inFlight += report.inFlight;
    if (!testing::TempFilesUnder(dir.path()).empty()) ++withTemporaries;
    const std::string dat = dir.Read("info.dat");
    const std::string& expected = report.withRecord ? with : without;
    const std::string& other = report.withRecord ? without : with;
    EXPECT_TRUE(dat == expected || (report.inFlight && dat == other))
        << "info.dat of " << dat.size() << " bytes is neither file the report allows";
    if (std::filesystem::exists(dir / "info.bak")) {
      const std::string bak = dir.Read("info.bak");
      EXPECT_TRUE(bak == with || bak == without) << "info.bak of " << bak.size() << " bytes";
    }
  }
  // The next driver takes what the kills left and works on it.
  Driver last(dir.path(), 1);
  ASSERT_TRUE(last.ReadUntil(Clock::now() + std::chrono::seconds(60), true));
  const std::string ready = last.said().substr(0, last.said().find('\n'));
  EXPECT_TRUE(ready == "ready 9000" || ready == "ready 8999") << ready;
  std::printf("undo kills: %d, %d during a step, %d leaving temporary files\n", kills, inFlight,
              withTemporaries);
}

}  // namespace
}  // namespace tolvane
