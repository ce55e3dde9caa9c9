#include "bench/bench_tools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolvane::bench {
namespace {

std::runtime_error SystemError(const std::string& what, int err) {
  return std::runtime_error(what + ": " + std::strerror(err));
}

// A duration in the unit that keeps it readable: microseconds, milliseconds or seconds.
std::string Duration(double seconds) {
  char text[32];
  if (seconds < 1e-3) std::snprintf(text, sizeof text, "%8.1f us", seconds * 1e6);
  else if (seconds < 1) std::snprintf(text, sizeof text, "%8.2f ms", seconds * 1e3);
  else std::snprintf(text, sizeof text, "%8.3f s ", seconds);
  return text;
}

// 1000000 as "1,000,000".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A text as gnuplot reads it between single quotes, where a quote is written twice.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

double Value(const Figure& figure, const Row& row) {
  return figure.bytes ? row.ours : row.ours / row.yardstick;
}

}  // namespace

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

namespace {

// A started program: its process and, when asked for, the read end of its standard output.
struct Child {
  pid_t pid = 0;
  int out = -1;
};

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool pipeOut) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (pipeOut && ::pipe2(pipeFds, O_CLOEXEC) != 0) throw SystemError("pipe", errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipeOut) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  const int err = posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipeOut) ::close(pipeFds[1]);
  if (err) {
    if (pipeOut) ::close(pipeFds[0]);
    throw SystemError("cannot start " + argv[0], err);
  }
  child.out = pipeFds[0];
  return child;
}

// Reads the child's output to its end into `output` (when given), closes it and waits for
// the child, which must exit with 0.
void Finish(Child& child, const std::string& name, std::string* output) {
  if (child.out >= 0) {
    char buf[4096];
    long got;
    while ((got = ::read(child.out, buf, sizeof buf)) > 0 || (got < 0 && errno == EINTR))
      if (got > 0 && output) output->append(buf, static_cast<std::size_t>(got));
    ::close(child.out);
  }
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0)
    if (errno != EINTR) throw SystemError("waitpid", errno);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(name + " failed (status " + std::to_string(status) + ")");
}

}  // namespace

double RunProcess(const std::vector<std::string>& argv, std::string* output) {
  const auto start = std::chrono::steady_clock::now();
  Child child = Spawn(argv, {}, output != nullptr);
  Finish(child, argv[0], output);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

double SecondsToFirstLine(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const auto start = std::chrono::steady_clock::now();
  Child child = Spawn(argv, env, true);
  std::string seen;
  char c;
  for (long got; seen.find('\n') == std::string::npos;) {
    got = ::read(child.out, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    seen += c;
  }
  const auto end = std::chrono::steady_clock::now();
  Finish(child, argv[0], nullptr);
  if (seen.find('\n') == std::string::npos)
    throw std::runtime_error(argv[0] + " ended without printing a line");
  return std::chrono::duration<double>(end - start).count();
}

void ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SystemError(path, errno);
  std::vector<char> buf(1 << 20);
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  ::close(fd);
}

double SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SystemError(path, errno);
  const double seconds = Seconds([&] { ::fsync(fd); });
  ::close(fd);
  return seconds;
}

void SyncAll() { ::sync(); }

long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long long kb = 0;
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

// How a figure grows from the size before: the exponent e of ours ~ records^e (1.0 is linear).
// Printed as "-" for the first size.
std::string Growth(const Figure& f, std::size_t i) {
  if (i == 0) return "-";
  const Row& a = f.rows[i - 1];
  const Row& b = f.rows[i];
  if (a.ours <= 0 || b.ours <= 0 || a.records == b.records) return "-";
  // A memory figure is per record: the total grows by one more power of the records.
  const double exponent = std::log(b.ours / a.ours) /
                              std::log(static_cast<double>(b.records) / static_cast<double>(a.records)) +
                          (f.bytes ? 1.0 : 0.0);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", exponent);
  return text;
}

void PrintFigure(const Figure& f) {
  std::printf("\n%s: %s, against %s\n", f.name.c_str(), f.ours.c_str(), f.yardstick.c_str());
  if (f.bytes) {
    std::printf("%12s  %16s  %18s  %5s  %6s\n", "records", "bytes per record", "file bytes/record",
                "reps", "growth");
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
      const Row& r = f.rows[i];
      std::printf("%12s  %16.1f  %18.1f  %5d  %6s\n", Grouped(r.records).c_str(), r.ours,
                  r.yardstick, r.repetitions, Growth(f, i).c_str());
    }
  } else {
    std::printf("%12s  %12s  %12s  %8s  %5s  %6s\n", "records", "ours", "yardstick", "ratio", "reps",
                "growth");
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
      const Row& r = f.rows[i];
      std::printf("%12s  %12s  %12s  %8.3f  %5d  %6s\n", Grouped(r.records).c_str(),
                  Duration(r.ours).c_str(), Duration(r.yardstick).c_str(), Value(f, r),
                  r.repetitions, Growth(f, i).c_str());
    }
  }
  for (const Row& r : f.rows)
    std::printf("%s %s %zu %.*f\n", f.bytes ? "bytes" : "ratio", f.name.c_str(), r.records,
                f.bytes ? 1 : 3, Value(f, r));
  std::fflush(stdout);
}

std::string WritePlot(const Figure& f, const std::string& folder) {
  const std::string base = folder + "/" + f.name;
  {
    std::ofstream data(base + ".dat");
    data << "# " << f.name << ": " << f.ours << ", against " << f.yardstick << "\n"
         << (f.bytes ? "# records bytes_per_record file_bytes_per_record value repetitions\n"
                     : "# records ours_seconds yardstick_seconds ratio repetitions\n");
    for (const Row& r : f.rows)
      data << r.records << ' ' << r.ours << ' ' << r.yardstick << ' ' << Value(f, r) << ' '
           << r.repetitions << '\n';
  }
  {
    // Times are drawn in milliseconds; both axes are logarithmic.
    const char* scale = f.bytes ? "" : "*1000";
    const double first = f.rows.empty() ? 1 : static_cast<double>(f.rows.front().records);
    const double last = f.rows.empty() ? 1 : static_cast<double>(f.rows.back().records);
    std::ofstream gp(base + ".gp");
    gp << "set terminal pngcairo size 900,560 font 'DejaVu Sans,11'\n"
       << "set output " << Quoted(base + ".png") << "\n"
       << "set title " << Quoted(f.name + ": " + f.ours) << " . \"\\n\" . "
       << Quoted("against " + f.yardstick) << "\n"
       << "set logscale xy\nset grid\nset key top left box opaque\n"
       << "set xrange [" << first / 2 << ":" << last * 2 << "]\n"
       << "set format x '%.0s%c'\nset xlabel 'records'\n"
       << "set ylabel '" << (f.bytes ? "bytes per record" : "milliseconds (median)") << "'\n"
       << "plot " << Quoted(base + ".dat") << " using 1:($2" << scale
       << ") with linespoints lw 2 pt 7 title " << Quoted(f.oursKey) << ", \\\n"
       << "     '' using 1:($3" << scale << ") with linespoints lw 2 pt 5 title "
       << Quoted(f.yardstickKey) << "\n";
  }
  try {
    RunProcess({"gnuplot", base + ".gp"});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "no plot for %s: %s\n", f.name.c_str(), e.what());
    return {};
  }
  return base + ".png";
}

}  // namespace tolvane::bench
