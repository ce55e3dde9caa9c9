// Killed at any instant: a child process (kill_driver) runs Delete, Edit and Add in a loop on
// a contact file of about 20 MB and is killed with SIGKILL at a random instant, again and
// again. After each kill info.dat must hold, byte for byte, either the file before the
// command the kill interrupted or the file after it; it must load; and the next command, a
// Delete made here, must work, temporary files left by the kill notwithstanding. A second
// test kills Add while it writes a record of 8 MB.
//
// How the check is exact: the test keeps its own copy of what info.dat must hold (and of
// info.bak), built from the file format alone. The driver says on a pipe, before each
// command, which command starts, which record it works on and the bytes it will store; the
// test applies each command that the driver reported as done to its copy, and for the
// command in progress at the kill makes the file it would give. The bytes on disk are then
// compared with those copies in full: no hash stands in for them, so nothing is taken on
// trust. Commands that the driver finished before the kill are checked too, since a wrong
// byte written by any of them would make the file differ from the copy.
//
// A rewrite of 20 MB takes a few hundred milliseconds here, and so do the start-up load of
// every driver and the Delete after every kill; to keep the test short, several files are
// killed side by side, each in its own folder with its own seeds, from threads of their own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "contacts/append_journal.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "contacts/text_file.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "support/bytes.h"
#include "support/child_driver.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#ifndef KILL_DRIVER
#error "KILL_DRIVER must name the kill_driver program"
#endif

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;
using testing::RecordBytes;
using testing::Difference;
using testing::Hex;
using testing::ReadWhole;
using testing::Unhex;
using testing::WriteWhole;

// What a test kills: files of `fileBytes`, `loops` of them side by side (each its own file
// with its own seeds), `kills` kills in all; the driver runs Delete, Edit and Add, or only Add
// of large records, for `shortestMs` to `longestMs` after its index is loaded (for large
// records: after the driver has told the bytes of its first Add).
struct KillSetup {
  std::size_t fileBytes;
  int loops, kills;
  bool largeAdds;
  int shortestMs, longestMs;
};

// ---------------------------------------------------------------------------------------------
// Realistic records: names, addresses, telephone numbers and notes of the three kinds, some
// with Windows-1252 letters, drawn from a seeded generator so that every run is the same.

class RecordMaker {
 public:
  explicit RecordMaker(unsigned long seed) : random_(seed) {}

  Record Next() {
    const auto roll = random_() % 20;
    return roll < 12 ? Person() : roll < 17 ? Company() : Site();
  }

 private:
  template <std::size_t N>
  std::string Any(const std::array<std::string_view, N>& words) {
    return std::string(words[random_() % N]);
  }
  bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  std::string Number(int from, int to) {
    return std::to_string(from +
                          static_cast<int>(random_() % static_cast<unsigned>(to - from + 1)));
  }
  std::string Phone() { return "+1 555 " + Number(100, 999) + " " + Number(1000, 9999); }
  std::string Street() {
    static constexpr std::array<std::string_view, 8> kStreets = {
        "Harbour Road", "Elm Street",       "K\xF6nigsallee", "Rue de la Paix",
        "Mill Lane",    "Station Approach", "Quayside",       "Avenida Libertad"};
    return Number(1, 480) + " " + Any(kStreets);
  }
  std::string Notes() {
    static constexpr std::array<std::string_view, 8> kPhrases = {
        "Met at the spring fair.",   "Prefers e-mail to calls.", "Owes us a book.",
        "Birthday card every year.", "Call after 6 pm.",         "Knows the caf\xE9 owner.",
        "Moved twice since 2019.",   "Ask about the boat."};
    std::string notes;
    for (auto lines = random_() % 4; lines > 0; --lines) {
      if (!notes.empty()) notes += "\r\n";
      notes += Any(kPhrases);
    }
    return notes;
  }
  void Place(std::vector<std::string>& f, std::size_t at) {
    static constexpr std::array<std::string_view, 6> kCities = {"Portland",
                                                                "Z\xFCrich",
                                                                "Leeds",
                                                                "Montr\xE9"
                                                                "al",
                                                                "Hobart",
                                                                "Cork"};
    static constexpr std::array<std::string_view, 6> kCountries = {
        "USA", "Switzerland", "UK", "Canada", "Australia", "Ireland"};
    f[at] = Street();
    f[at + 1] = Chance(20) ? "Apt " + Number(1, 40) : "";
    f[at + 2] = Any(kCities);
    f[at + 3] = Chance(50) ? "ST" + Number(1, 50) : "";
    f[at + 4] = Any(kCountries);
    f[at + 5] = Number(10000, 99999);
  }

  Record Person() {
    static constexpr std::array<std::string_view, 10> kLast = {"Smith",
                                                               "Okafor",
                                                               "Lindqvist",
                                                               "M\xFCller",
                                                               "Garc\xED"
                                                               "a",
                                                               "Nakamura",
                                                               "O'Brien",
                                                               "Novak",
                                                               "Dubois",
                                                               "Kowalski"};
    static constexpr std::array<std::string_view, 10> kFirst = {"John",
                                                                "Ama",
                                                                "Sven",
                                                                "J\xFCrgen",
                                                                "Luc\xED"
                                                                "a",
                                                                "Yuki",
                                                                "Siobhan",
                                                                "Petr",
                                                                "Ren\xE9"
                                                                "e",
                                                                "Marek"};
    static constexpr std::array<std::string_view, 5> kTitles = {"Engineer", "Teacher", "Nurse",
                                                                "Accountant", "Designer"};
    std::vector<std::string> f(19);
    f[0] = Any(kLast) + (Chance(30) ? "-" + Any(kLast) : "");
    f[1] = Any(kFirst);
    f[2] = Chance(20) ? f[1].substr(0, 2) : "";
    f[5] = Number(1940, 2005) + "-" + Number(10, 12) + "-" + Number(10, 28);
    Place(f, 6);
    f[12] = Phone();
    f[13] = Chance(50) ? Phone() : "";
    f[14] = Chance(10) ? Phone() : "";
    f[15] = Any(kTitles);
    f[16] = Chance(60) ? "Acme " + Number(1, 99) : "";
    f[17] = "person" + Number(1, 99999) + "@example.org";
    f[18] = Chance(30) ? "https://www.example.net/~" + Number(1, 9999) : "";
    return Record{RecordKind::Person, std::move(f), Notes()};
  }

  Record Company() {
    static constexpr std::array<std::string_view, 6> kNames = {"Acme Tools",      "Nordlicht GmbH",
                                                               "Harbour & Sons",  "Caf\xE9 Rouge",
                                                               "Blue Kettle Ltd", "Pinewood Press"};
    std::vector<std::string> f(12);
    f[0] = Any(kNames) + " " + Number(1, 999);
    Place(f, 1);
    f[7] = Phone();
    f[8] = Chance(40) ? Phone() : "";
    f[9] = Chance(30) ? Phone() : "";
    f[10] = "office" + Number(1, 9999) + "@example.com";
    f[11] = "https://www.example.com/" + Number(1, 9999);
    return Record{RecordKind::Company, std::move(f), Notes()};
  }

  Record Site() {
    static constexpr std::array<std::string_view, 5> kNames = {
        "Tide tables", "Rail times", "Recipes", "Star charts", "Bird songs"};
    return Record{
        RecordKind::Site,
        {Any(kNames) + " " + Number(1, 999), "https://www.example.net/" + Number(1, 99999)},
        Notes()};
  }

  std::mt19937_64 random_;
};

// ---------------------------------------------------------------------------------------------
// The bytes a contact file must hold, with where each record starts.

class ExpectedFile {
 public:
  std::size_t Count() const { return starts_.size(); }
  const std::string& bytes() const { return bytes_; }

  void Append(std::string_view record) {
    starts_.push_back(bytes_.size());
    bytes_ += record;
  }
  // Record k removed.
  ExpectedFile Without(std::size_t k) const { return Spliced(k, ""); }
  // Record k's marker line kept as it is and `record`'s lines after it in place of its own.
  ExpectedFile Replaced(std::size_t k, std::string_view record) const {
    const std::string_view old = std::string_view(bytes_).substr(starts_[k - 1]);
    const std::string marker(old.substr(0, old.find("\r\n") + 2));
    return Spliced(k, marker + std::string(record.substr(record.find("\r\n") + 2)));
  }

 private:
  ExpectedFile Spliced(std::size_t k, const std::string& with) const {
    const std::size_t begin = starts_[k - 1];
    const std::size_t end = k < starts_.size() ? starts_[k] : bytes_.size();
    ExpectedFile out;
    out.bytes_.reserve(bytes_.size() + with.size());
    out.bytes_.append(bytes_, 0, begin).append(with).append(bytes_, end);
    out.starts_ = starts_;
    const auto at = out.starts_.begin() + static_cast<std::ptrdiff_t>(k - 1);
    if (with.empty()) out.starts_.erase(at);
    const long shift = static_cast<long>(with.size()) - static_cast<long>(end - begin);
    for (auto i = out.starts_.begin() + static_cast<std::ptrdiff_t>(k - (with.empty() ? 1 : 0));
         i != out.starts_.end(); ++i)
      *i = static_cast<std::size_t>(static_cast<long>(*i) + shift);
    return out;
  }

  std::string bytes_;
  std::vector<std::size_t> starts_;
};

// ---------------------------------------------------------------------------------------------
// The test's copy of the two files, following the driver's report.

enum class Command { None, Delete, Edit, Add };
const char* NameOf(Command c) {
  switch (c) {
    case Command::None: return "between commands";
    case Command::Delete: return "Delete";
    case Command::Edit: return "Edit";
    case Command::Add: return "Add";
  }
  return "?";
}

struct Files {
  ExpectedFile dat;
  std::optional<std::string> bak;  // none until the first rewrite
};

// The command a kill interrupted, with the file it would have given when its bytes are known.
struct InFlight {
  Command command = Command::None;
  std::size_t k = 0;
  std::optional<ExpectedFile> after;
};

// Follows the driver's report: commands done are applied to `files`; the one in flight is
// returned. Problems with the report itself go to `problems`.
InFlight Follow(const std::string& report, Files& files, std::string& problems) {
  InFlight flight;
  std::size_t begin = 0;
  for (std::size_t end; (end = report.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string_view line = std::string_view(report).substr(begin, end - begin);
    const std::string_view word = line.substr(0, line.find(' '));
    const std::string_view rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    if (word == "ready") {
      if (std::stoul(std::string(rest)) != files.dat.Count())
        problems += "the driver loaded " + std::string(rest) + " records, not " +
                    std::to_string(files.dat.Count()) + "; ";
    } else if (word == "delete") {
      flight = {Command::Delete, std::stoul(std::string(rest)), {}};
      flight.after = files.dat.Without(flight.k);
    } else if (word == "edit") {
      flight = {Command::Edit, std::stoul(std::string(rest)), {}};
    } else if (word == "add") {
      flight = {Command::Add, 0, {}};
    } else if (word == "body" && flight.command == Command::Edit) {
      flight.after = files.dat.Replaced(flight.k, Unhex(rest).value());
    } else if (word == "body" && flight.command == Command::Add) {
      flight.after = files.dat;
      flight.after->Append(Unhex(rest).value());
    } else if (word == "done" && flight.after) {
      if (flight.command != Command::Add) files.bak = files.dat.bytes();
      files.dat = std::move(*flight.after);
      flight = {};
    } else {
      problems += "the driver said \"" + std::string(line.substr(0, 200)) + "\"; ";
      return flight;
    }
  }
  return flight;  // a last line cut short by the kill was never acted on
}

struct Tally {
  int kills = 0, survived = 0;
  std::map<std::string, int> byCommand;
  int foundOld = 0, foundNew = 0, withTemporaries = 0, appendsUndone = 0;
  std::string fault;  // what was found wrong, with the kill it followed (a loop stops there)
};

// One directory with its own contact file, killed again and again.
class KillLoop {
 public:
  KillLoop(const KillSetup& setup, unsigned long seed) : setup_(setup), seed_(seed), random_(seed) {
    RecordMaker maker(seed);
    while (files_.dat.bytes().size() < setup.fileBytes)
      files_.dat.Append(RecordBytes(maker.Next()));
    dir_.Write("info.dat", files_.dat.bytes());
  }

  const Tally& tally() const { return tally_; }

  void Run(int kills) {
    std::uniform_int_distribution<int> runMs(setup_.shortestMs, setup_.longestMs);
    for (int i = 0; i < kills && tally_.fault.empty(); ++i) {
      const std::string wrong =
          KillOnce(seed_ * 1000 + static_cast<unsigned long>(i), runMs(random_));
      if (!wrong.empty())
        tally_.fault =
            "file " + std::to_string(seed_) + ", kill " + std::to_string(i) + ": " + wrong;
    }
  }

 private:
  // Starts the driver, kills it after `runMs` and checks what it left. Gives what is wrong.
  std::string KillOnce(unsigned long driverSeed, int runMs) {
    std::vector<std::string> args = {dir_.path(), std::to_string(driverSeed), "3"};
    if (setup_.largeAdds) args.emplace_back("large-adds");
    testing::ChildDriver driver(KILL_DRIVER, args);
    const auto longWait = Clock::now() + std::chrono::seconds(60);
    if (!driver.ReadUntil(
            longWait, [](const std::string& said) { return said.find('\n') != std::string::npos; }))
      return "the driver ended before loading: " + driver.output();
    // A large Add is timed from the moment the driver has told the bytes it appends, so that
    // the kill falls while they are being written.
    if (setup_.largeAdds && !driver.ReadUntil(longWait, [](const std::string& said) {
          // The body line is the last the driver says before it writes: it is whole once
          // what was said ends with a line end.
          return said.ends_with('\n') && said.find("\nbody ") != std::string::npos;
        }))
      return "the driver ended before its first Add: " + driver.output().substr(0, 200);
    const bool running = driver.ReadUntil(Clock::now() + std::chrono::milliseconds(runMs));
    const int status = driver.Kill();
    if (!running || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
      return "the driver ended by itself (wait status " + std::to_string(status) + "): " +
             driver.output().substr(driver.output().rfind('\n', driver.output().size() - 2) + 1);
    std::string problems;
    InFlight flight = Follow(driver.output(), files_, problems);
    if (!problems.empty()) return problems;
    ++tally_.kills;
    ++tally_.byCommand[NameOf(flight.command)];
    std::string wrong = CheckAfterKill(flight);
    if (!wrong.empty())
      return "killed during " + std::string(NameOf(flight.command)) + ": " + wrong;
    ++tally_.survived;
    return {};
  }

  // Checks the directory after a kill that interrupted `flight`, and brings the copies up to
  // date with what was found. Gives what is wrong, or nothing.
  std::string CheckAfterKill(InFlight& flight) {
    // The next start of the program first undoes an append that the kill cut short; only then
    // does anything read the file.
    if (std::filesystem::exists(dir_ / "info.dat.undo")) ++tally_.appendsUndone;
    JournalFinding finding;
    if (const int code = RecoverAppend(dir_ / "info.dat", &finding))
      return "undoing the interrupted append failed: " + FileErrorMessage(code);
    if (finding == JournalFinding::SetAside) return "the note of the interrupted append did not fit";
    const std::optional<std::string> dat = ReadWhole(dir_ / "info.dat");
    if (!dat) return "info.dat is gone";
    const std::string& before = files_.dat.bytes();
    bool isNew = false;
    if (*dat != before) {
      if (!flight.after || *dat != flight.after->bytes()) {
        const std::string command =
            NameOf(flight.command) + (flight.k ? " of record " + std::to_string(flight.k) : "");
        std::string what = "info.dat is neither the file before " + command +
                           " nor the file after it. Against before: " + Difference(*dat, before);
        if (flight.after) what += ". Against after: " + Difference(*dat, flight.after->bytes());
        return what;
      }
      isNew = true;
    }
    ++(isNew ? tally_.foundNew : tally_.foundOld);

    // info.bak: its old bytes, or the copy of info.dat that the rewrite in flight made, which
    // is in place before info.dat's new contents are.
    const std::optional<std::string> bak = ReadWhole(dir_ / "info.bak");
    const bool rewriting = flight.command == Command::Delete || flight.command == Command::Edit;
    const bool bakOld = bak == files_.bak, bakCopy = rewriting && bak == before;
    if (isNew && rewriting ? !bakCopy : !(bakOld || bakCopy))
      return "info.bak is " + (bak ? Difference(*bak, bakCopy || !files_.bak ? before : *files_.bak)
                                   : std::string("missing"));
    if (bakCopy) files_.bak = before;
    if (isNew) files_.dat = std::move(*flight.after);
    if (!testing::TempFilesUnder(dir_.path()).empty()) ++tally_.withTemporaries;
    return NextDeleteWorks();
  }

  // The start-up load and a Delete, on whatever the kill left in the directory.
  std::string NextDeleteWorks() {
    ContactFiles files(dir_.path());
    ContactIndex index;
    try {
      LoadIndex(files, index);
      if (index.LabelCount() != files_.dat.Count())
        return "the load found " + std::to_string(index.LabelCount()) + " records, not " +
               std::to_string(files_.dat.Count());
      // The entry of a random record; after large Adds the last, so that the file stays small.
      const std::size_t pick =
          setup_.largeAdds ? index.LabelCount() : 1 + random_() % index.LabelCount();
      const std::size_t k = index.FindOrdinal(static_cast<int>(index.list().PositionOf(pick)));
      CopyToBackup(files, index.CheckFor(k)).DeleteRecord(k);
      index.Deleted(k);
      ExpectedFile after = files_.dat.Without(k);
      if (const auto dat = ReadWhole(dir_ / "info.dat"); dat != after.bytes())
        return "after the next Delete (record " + std::to_string(k) + ") info.dat is " +
               (dat ? Difference(*dat, after.bytes()) : "missing");
      if (const auto bak = ReadWhole(dir_ / "info.bak"); bak != files_.dat.bytes())
        return "after the next Delete info.bak is " +
               (bak ? Difference(*bak, files_.dat.bytes()) : "missing");
      if (dir_.Entries() != std::vector<std::string>{"info.bak", "info.dat"})
        return "after the next Delete the directory holds more than info.bak and info.dat";
      files_.bak = files_.dat.bytes();
      files_.dat = std::move(after);
    } catch (const FileError& e) {
      return "the next command failed: " + e.UserText();
    } catch (const IndexMismatch&) {
      return "the next command found the file changed";
    }
    return {};
  }

  const KillSetup setup_;
  unsigned long seed_;
  testing::TempDir dir_;
  Files files_;
  Tally tally_;
  std::mt19937 random_;
};

// Runs the loops of `setup` side by side and prints what their kills found.
Tally KillAll(const KillSetup& setup, unsigned long firstSeed) {
  const auto started = Clock::now();
  std::vector<std::unique_ptr<KillLoop>> loops;
  for (int w = 0; w < setup.loops; ++w)
    loops.push_back(std::make_unique<KillLoop>(setup, firstSeed + static_cast<unsigned long>(w)));
  {
    std::vector<std::jthread> threads;
    for (auto& loop : loops) threads.emplace_back([&] { loop->Run(setup.kills / setup.loops); });
  }
  Tally all;
  for (const auto& loop : loops) {
    const Tally& t = loop->tally();
    all.kills += t.kills;
    all.survived += t.survived;
    all.foundOld += t.foundOld;
    all.foundNew += t.foundNew;
    all.withTemporaries += t.withTemporaries;
    all.appendsUndone += t.appendsUndone;
    for (const auto& [command, count] : t.byCommand) all.byCommand[command] += count;
    if (!t.fault.empty()) all.fault += (all.fault.empty() ? "" : "\n") + t.fault;
  }
  std::printf("kills: %d, survived: %d\n", all.kills, all.survived);
  for (const auto& [command, count] : all.byCommand)
    std::printf("  killed during %s: %d\n", command.c_str(), count);
  std::printf("  info.dat found old: %d, new: %d; temporary files left behind: %d times; "
              "interrupted appends undone: %d\n",
              all.foundOld, all.foundNew, all.withTemporaries, all.appendsUndone);
  std::printf("  %d files of %zu bytes, %.1f s\n", setup.loops, setup.fileBytes,
              std::chrono::duration<double>(Clock::now() - started).count());
  return all;
}

// Runs `setup` and expects every kill made and survived; gives the figures for more checks.
Tally ExpectAllSurvived(const KillSetup& setup, unsigned long firstSeed) {
  Tally all = KillAll(setup, firstSeed);
  EXPECT_EQ(all.fault, "");
  EXPECT_EQ(all.kills, setup.kills);
  EXPECT_EQ(all.survived, setup.kills);
  return all;
}

// Delete, Edit and Add on files of 20 MB, about 114,000 records each: a rewrite takes long
// enough that most kills land in the middle of one.
TEST(KillTest, EveryKillLeavesTheOldOrTheNewFile) {
  const int kills = 200;
  Tally all = ExpectAllSurvived({20u << 20, 10, kills, false, 2, 300}, 101);
  // The kills must land inside the rewrites, not only between commands.
  EXPECT_GT(all.byCommand["Delete"], kills / 10);
  EXPECT_GT(all.byCommand["Edit"], kills / 10);
}

// Add of a record of 8 MB (a long letter pasted into the notes): the record takes a while to
// reach the file, and a kill meanwhile must not leave part of it there.
TEST(KillTest, AddKilledWritingALargeRecordLeavesTheOldOrTheNewFile) {
  const int kills = 64;
  Tally all = ExpectAllSurvived({64u << 10, 4, kills, true, 0, 40}, 201);
  EXPECT_GT(all.byCommand["Add"], kills / 2);
}

}  // namespace
}  // namespace tolvane
