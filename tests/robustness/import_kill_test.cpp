// An import killed at any instant: a child process (import_kill_driver) imports a vCard file
// of several thousand cards into a folder that holds a contact file already, and is killed
// with SIGKILL at a random instant, again and again. After each kill, and after the next
// writer has put back what the kill left unfinished, info.dat must be byte for byte the old
// file or the old file followed by every imported record: never a part of the import.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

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

TEST(ImportKilled, LeavesTheOldFileOrTheWholeImport) {
  TempDir dir;
  const std::string old = Records(300, "old");
  const std::string cards = dir / "cards.vcf";
  {
    // The cards to import: what export makes of 6,000 records.
    TempDir source;
    source.Write("info.dat", Records(6000, "new"));
    ContactFiles files(source.path());
    std::string vcf;
    ExportContacts(files, {}, [&](std::string_view s) { vcf += s; });
    dir.Write("cards.vcf", vcf);
  }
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

}  // namespace
}  // namespace tolvane
