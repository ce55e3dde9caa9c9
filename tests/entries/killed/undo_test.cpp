// Killed at any instant while it undoes and redoes: a child process (undo_driver) deletes a
// record of a contact file of about 2 MB, then undoes and redoes that Delete in turn, and is
// killed with SIGKILL at a random instant. After each kill info.dat must hold, byte for byte,
// the file with the record or the file without it, the one the step in progress started from
// or the one it makes; info.bak, when there is one, one of the two as well; and the next
// driver must load it, whatever temporary files the kill left, and go on.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "support/bytes.h"
#include "support/child_driver.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#ifndef UNDO_DRIVER
#error "UNDO_DRIVER must name the undo_driver program"
#endif

namespace tolvane {
namespace {

using Clock = testing::ChildDriver::Clock;

// The first line the driver says, once it is whole.
bool SaidALine(const std::string& said) { return said.find('\n') != std::string::npos; }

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
    testing::ChildDriver driver(UNDO_DRIVER, {dir.path(), std::to_string(k), "3"});
    ASSERT_TRUE(driver.ReadUntil(Clock::now() + std::chrono::seconds(60), SaidALine)) << driver.output();
    ASSERT_EQ(driver.output().substr(0, driver.output().find('\n')), "ready 9000");
    driver.ReadUntil(Clock::now() + std::chrono::milliseconds(random() % 80));
    const int status = driver.Kill();
    ASSERT_TRUE(WIFSIGNALED(status)) << driver.output().substr(driver.output().size() - 200);
    ++kills;
    const Report report = Follow(driver.output());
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
  testing::ChildDriver last(UNDO_DRIVER, {dir.path(), "1", "3"});
  ASSERT_TRUE(last.ReadUntil(Clock::now() + std::chrono::seconds(60), SaidALine));
  const std::string ready = last.output().substr(0, last.output().find('\n'));
  EXPECT_TRUE(ready == "ready 9000" || ready == "ready 8999") << ready;
  std::printf("undo kills: %d, %d during a step, %d leaving temporary files\n", kills, inFlight,
              withTemporaries);
}

}  // namespace
}  // namespace tolvane
