// An import killed at any instant: a child process (import_kill_driver) imports a vCard file
// of several thousand cards into a folder that holds a contact file already, and is killed
// with SIGKILL at a random instant, again and again. After each kill, and after the next
// writer has put back what the kill left unfinished, info.dat must be byte for byte the old
// file or the old file followed by every imported record: never a part of the import. And
// when another program appends a record under the lock after a kill inside the append, the
// next writer removes none of its bytes, nor any before them.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "contacts/append_journal.h"
#include "contacts/contact_files.h"
#include "exchange/export.h"
#include "support/temp_dir.h"

#ifndef IMPORT_KILL_DRIVER
#error "IMPORT_KILL_DRIVER must name the import_kill_driver program"
#endif

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using testing::TempDir;

// A contact file of `n` Persons with every field and a few lines of notes.
std::string Records(int n, const char* prefix) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const std::string id = prefix + std::to_string(i);
    out += "!\xFF" "1\r\nSurname" + id + "\r\nFirst\xE9" + id + "\r\nnick\r\n\r\n\r\n1970-01-01\r\n" +
           std::to_string(i) + " Long Street, Apt\r\n4\r\nTown\r\nState\r\nCountry\r\n12345\r\n+1 555 " +
           id + "\r\n\r\n\r\nTitle\r\nCompany; Inc\r\n" + id + "@example.org\r\nhttp://example.org/" +
           id + "\r\nNotes of " + id + "\r\nsecond line\r\n";
  }
  return out;
}

// Runs the driver to its end, or kills it after `killAfter`; whether it ran to its end.
bool RunDriver(const std::string& dir, const std::string& file, Clock::duration killAfter, bool kill) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(IMPORT_KILL_DRIVER, IMPORT_KILL_DRIVER, dir.c_str(), file.c_str(), nullptr);
    _exit(127);
  }
  if (kill) {
    std::this_thread::sleep_for(killAfter);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The cards to import, cards.vcf in `dir`: what export makes of 6,000 records.
void WriteCards(const TempDir& dir) {
  TempDir source;
  source.Write("info.dat", Records(6000, "new"));
  ContactFiles files(source.path());
  std::string vcf;
  ExportContacts(files, {}, [&](std::string_view s) { vcf += s; });
  dir.Write("cards.vcf", vcf);
}

TEST(ImportKilled, LeavesTheOldFileOrTheWholeImport) {
  TempDir dir;
  const std::string old = Records(300, "old");
  const std::string cards = dir / "cards.vcf";
  WriteCards(dir);
  const std::string folder = dir / "book";
  std::filesystem::create_directory(folder);
  TempDir done;
  done.Write("info.dat", old);
  // How long a whole import takes: the shortest of three.
  auto whole = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    done.Write("info.dat", old);
    const auto start = Clock::now();
    ASSERT_TRUE(RunDriver(done.path(), cards, {}, false));
    whole = std::min(whole, Clock::now() - start);
  }
  const std::string after = done.Read("info.dat");
  ASSERT_GT(after.size(), old.size() + 1000000);
  ASSERT_EQ(after.substr(0, old.size()), old);

  constexpr int kKills = 100;
  std::mt19937 random(20261222);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
  int oldSeen = 0, newSeen = 0, finished = 0, inAppend = 0;
  for (int k = 0; k < kKills; ++k) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    std::FILE* f = std::fopen((folder + "/info.dat").c_str(), "wb");
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
    // The append comes last, after every card is read: a third of the kills fall anywhere
    // from a third of the time to half as long again, the others in its last third, where it
    // writes.
    const auto at = std::chrono::microseconds(
        k % 3 == 0 ? us / 3 + random() % (us * 7 / 6 + 1) : us * 2 / 3 + random() % (us / 3 + 1));
    if (RunDriver(folder, cards, at, true)) ++finished;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder + "/info.dat.undo")))
      ++inAppend;
    {
      ContactFiles files(folder);
      LockScope lock(files, LockKind::Exclusive);
      RecoverInterruptedAppend(files);
    }
    std::ifstream in(folder + "/info.dat", std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), {});
    if (now == old) ++oldSeen;
    else if (now == after) ++newSeen;
    else ADD_FAILURE() << "kill " << k << " at " << at.count() << " us left " << now.size()
                       << " bytes, neither " << old.size() << " nor " << after.size();
  }
  std::printf("import of %lld us killed %d times: old file %d, whole import %d (finished %d), "
              "killed while appending %d\n",
              static_cast<long long>(us), kKills, oldSeen, newSeen, finished, inAppend);
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
}

// Runs the driver, telling it to write a byte to a pipe when its note is made; kills it
// `delay` after that byte, or lets it run to its end when `kill` is false. The time from the
// byte to its end, or nothing when no byte came.
std::optional<Clock::duration> RunUntilAppend(const std::string& dir, const std::string& file,
                                              Clock::duration delay, bool kill) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    setenv("TOLVANE_TELL_APPEND_FD", std::to_string(fds[1]).c_str(), 1);
    execl(IMPORT_KILL_DRIVER, IMPORT_KILL_DRIVER, dir.c_str(), file.c_str(), nullptr);
    _exit(127);
  }
  ::close(fds[1]);
  char byte = 0;
  const bool told = ::read(fds[0], &byte, 1) == 1;
  const auto at = Clock::now();
  if (told && kill) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ::close(fds[0]);
  if (!told) return std::nullopt;
  return Clock::now() - at;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

#ifdef TOLVANE_BINARY
// What `tolvane check` says of the folder.
std::string RunCheck(const std::string& folder) {
  const std::string command = std::string(TOLVANE_BINARY) + " -C '" + folder + "' check 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  if (pipe) ::pclose(pipe);
  return out;
}
#endif

// Killed while it appends, at random instants from its note on: on its own the import leaves
// the old file or the whole import (the control); with another program's record appended
// under the lock after the kill, every byte of the file is kept, and the note is set aside
// when it was left. Kills are made until each case has its count or the time budget is spent.
TEST(ImportKilled, WhileAppendingKeepsWhatAnotherProgramAppendedAfterIt) {
  TempDir dir;
  const std::string old = Records(300, "old");
  const std::string theirs = Records(1, "theirs");
  const std::string cards = dir / "cards.vcf";
  WriteCards(dir);
  const std::string folder = dir / "book";
  // From the note to the end of an import that is not killed: the longest of three.
  Clock::duration append{};
  std::string after;
  for (int i = 0; i < 3; ++i) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    dir.Write("book/info.dat", old);
    const auto took = RunUntilAppend(folder, cards, {}, false);
    ASSERT_TRUE(took.has_value());
    append = std::max(append, *took);
    after = ReadAll(folder + "/info.dat");
  }
  ASSERT_GT(after.size(), old.size() + 1000000);

  constexpr int kKills = 100;
  const auto budget = std::chrono::seconds(40);
  const auto start = Clock::now();
  std::mt19937 random(20270104);
  const auto us = std::max<long long>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(append).count());
  int partial[2] = {}, kills[2] = {}, noted[2] = {};
  bool checked = false;
  for (int k = 0; k < 2 * kKills && Clock::now() - start < budget; ++k) {
    const bool others = k % 2 == 1;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    dir.Write("book/info.dat", old);
    const auto delay = std::chrono::microseconds(random() % (us + 1));
    if (!RunUntilAppend(folder, cards, delay, true)) continue;  // killed before its note
    ++kills[others];
    const std::string left = ReadAll(folder + "/info.dat");
    const bool note = std::filesystem::exists(std::filesystem::symlink_status(folder + "/info.dat.undo"));
    noted[others] += note;
    if (left != old && left != after) ++partial[others];
    {
      ContactFiles files(folder);
      LockScope lock(files, LockKind::Exclusive);
      if (others) {
        // Another program appends under the lock, as the README allows, after the kill.
        std::ofstream(folder + "/info.dat", std::ios::binary | std::ios::app) << theirs;
      }
      RecoverInterruptedAppend(files);
    }
    const std::string now = ReadAll(folder + "/info.dat");
    const bool setAside = std::filesystem::exists(folder + "/info.dat.undo.stale");
    if (others) {
      EXPECT_EQ(now.size(), left.size() + theirs.size()) << "kill " << k << " after " << delay.count() << " us";
      EXPECT_TRUE(now == left + theirs) << "kill " << k << ": bytes were removed";
      EXPECT_EQ(setAside, note) << "kill " << k;
#ifdef TOLVANE_BINARY
      if (note && left != old && left != after && !checked) {
        // The check names the record the kill cut short, and finds the file not sound.
        checked = true;
        const std::string report = RunCheck(folder);
        EXPECT_NE(report.find("Append cut short (info.dat.undo.stale): record "), std::string::npos)
            << report;
        EXPECT_NE(report.find("info.dat is not sound."), std::string::npos) << report;
      }
#endif
    } else {
      EXPECT_TRUE(now == old || now == after)
          << "kill " << k << " after " << delay.count() << " us left " << now.size()
          << " bytes, neither " << old.size() << " nor " << after.size();
      EXPECT_FALSE(setAside) << "kill " << k;
    }
  }
  std::printf("append of %lld us: alone %d kills (%d with the note left, %d partial), with "
              "another program's record %d kills (%d with the note left, %d partial)\n",
              us, kills[0], noted[0], partial[0], kills[1], noted[1], partial[1]);
  EXPECT_GT(noted[0] + noted[1], 0);
}

}  // namespace
}  // namespace tolvane
