#pragma once
// What the benchmark needs besides the program itself: a clock, the median, the external
// commands it measures against, the page cache, and the tables, data files and plots.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tolvane::bench {

// The seconds `work` takes, on the steady clock.
template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values);

// Runs a program (looked up on PATH) as a real process and waits for it; returns the seconds
// from before the start to after the wait. Its standard output goes to `output` when given,
// else nowhere. Throws std::runtime_error when it cannot start or does not exit with 0.
// posix_spawn starts the child without copying this process's page tables, so the time does
// not grow with what the benchmark itself holds in memory.
double RunProcess(const std::vector<std::string>& argv, std::string* output = nullptr);
// Runs a program as RunProcess does, with `env` ("NAME=value") added to this process's
// environment, and returns the seconds from before its start until it printed its first line.
// Throws as RunProcess does, and when the program ends without a line.
double SecondsToFirstLine(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Reads the whole file, so that what follows reads it from the page cache.
void ReadWhole(const std::string& path);
// Puts the file's data on disk; the seconds that took.
double SyncFile(const std::string& path);
// Writes every dirty page of the machine out, so that what follows does not pay for earlier
// writes.
void SyncAll();
// The peak resident memory of this process so far (VmHWM), in bytes.
long long PeakResidentBytes();

// One figure at every size: our time and its yardstick's (medians), or for memory the bytes
// per record and the file's bytes per record.
struct Row {
  std::size_t records = 0;
  double ours = 0, yardstick = 0;
  int repetitions = 0;
};

struct Figure {
  std::string name;       // as in the "ratio NAME RECORDS VALUE" line
  std::string ours;       // what is timed, for the table's heading
  std::string yardstick;  // what it is measured against
  std::string oursKey, yardstickKey;  // the two lines of the plot
  bool bytes = false;     // a memory figure in bytes per record, not a time
  std::vector<Row> rows;
};

// The table of a figure, then one "ratio NAME RECORDS VALUE" line a size ("bytes NAME
// RECORDS VALUE" for a memory figure).
void PrintFigure(const Figure& figure);
// NAME.dat, NAME.gp and, when gnuplot is there, NAME.png in `folder`. Returns the PNG's path,
// or an empty string when no plot was made.
std::string WritePlot(const Figure& figure, const std::string& folder);

}  // namespace tolvane::bench
