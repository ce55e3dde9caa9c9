// Many writers at once on one folder. Four writers_driver processes run Add, Delete and Edit
// on one contact file at the same time, as four copies of the desktop program would; the test
// kills one of them with SIGKILL at random instants, several times a second, and starts a new
// one in its place. At the end it loads the index once more and reads info.dat byte by byte
// itself, checking every record against what the drivers said they wrote:
//
//   - the file parses: marker lines, the fields of each kind, notes, CR LF line ends;
//   - every record that was added (or seeded) and not deleted is there exactly once, and no
//     record whose Delete was reported done is there;
//   - each record holds exactly the bytes of one body written for it (none is damaged), and
//     its history, followed from that body back to its Add through the bodies each Edit was
//     made from, passes through every Edit reported done of it and through nothing but
//     commands reported done or cut short by a kill: no Edit is lost to another writer, and
//     no command that reported a mismatch or a busy folder wrote anything;
//   - what each fetch for an Edit read lies on that history too;
//   - no temporary file and no note of an interrupted append is left.
//
// The drivers' reports come on separate pipes, so their order across drivers says nothing:
// every check rests on what one driver said in order, on the bodies (each names the body it
// was made from), and on the file.
//
// A second test races two Deletes on a contact file of 50 MB: both processes load the index
// first, then the second Delete starts 0 to 0.4 s after the first. One must succeed; the
// other must find the file changed (or the folder busy) and change nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "contacts/contact_files.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "support/bytes.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#ifndef WRITERS_DRIVER
#error "WRITERS_DRIVER must name the writers_driver program"
#endif

namespace tolvane {
namespace {

using testing::Difference;
using testing::Hex;
using testing::ReadWhole;
using testing::Unhex;
using testing::WriteWhole;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The time budget of the writers test: TOLVANE_WRITERS_SECONDS, 20 s when unset.
double BudgetSeconds() {
  const char* text = std::getenv("TOLVANE_WRITERS_SECONDS");
  const double s = text ? std::strtod(text, nullptr) : 0;
  return s > 0 ? s : 20;
}

// The seed of this run: TOLVANE_WRITERS_SEED, else a fresh one (printed, to run it again).
unsigned long RunSeed() {
  static const unsigned long seed = [] {
    const char* text = std::getenv("TOLVANE_WRITERS_SEED");
    return text ? std::strtoul(text, nullptr, 10) : static_cast<unsigned long>(std::random_device{}());
  }();
  return seed;
}

// ---------------------------------------------------------------------------------------------
// The contact file, read byte by byte from its format alone: each record a marker line ("!",
// 0xFF, kind digit 1, 2 or 3), then 19, 12 or 2 field lines, then one or more notes lines up
// to the next marker line; every line ends with CR LF. The files of these tests hold nothing
// before their first record, no CR or LF inside a line and no 0x1A, so anything else is
// damage.

struct StoredRecord {
  std::size_t begin = 0, end = 0;  // its bytes, marker line included
  std::string name;                // its first field
  std::string firstNotesLine;
};

bool IsMarker(std::string_view line) { return line.size() >= 2 && line[0] == '!' && line[1] == '\xFF'; }

// Parses `bytes` into `records`; on failure gives why.
std::optional<std::string> Parse(std::string_view bytes, std::vector<StoredRecord>& records) {
  std::size_t pos = 0;
  auto next = [&](std::string_view& line) -> std::optional<std::string> {
    const std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string_view::npos)
      return "the line at byte " + std::to_string(pos) + " has no CR LF";
    line = bytes.substr(pos, end - pos);
    if (line.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos)
      return "the line at byte " + std::to_string(pos) + " holds CR, LF or 0x1A";
    pos = end + 2;
    return std::nullopt;
  };
  auto atMarkerOrEnd = [&] { return pos == bytes.size() || IsMarker(bytes.substr(pos, 2)); };
  std::string_view line;
  while (pos < bytes.size()) {
    StoredRecord r;
    r.begin = pos;
    if (auto why = next(line)) return why;
    if (!IsMarker(line) || line.size() != 3 || line[2] < '1' || line[2] > '3')
      return "byte " + std::to_string(r.begin) + " starts no marker line of a known kind";
    const std::size_t fields = testing::FieldCount(static_cast<RecordKind>(line[2] - '0'));
    for (std::size_t i = 0; i < fields; ++i) {
      if (atMarkerOrEnd())
        return "the record at byte " + std::to_string(r.begin) + " is cut short in its fields";
      if (auto why = next(line)) return why;
      if (i == 0) r.name = line;
    }
    if (atMarkerOrEnd())
      return "the record at byte " + std::to_string(r.begin) + " has no notes line";
    if (auto why = next(line)) return why;
    r.firstNotesLine = line;
    while (!atMarkerOrEnd())
      if (auto why = next(line)) return why;
    r.end = pos;
    records.push_back(std::move(r));
  }
  return std::nullopt;
}

// The body's tag and the tag of the body it was made from, from the first notes line:
// "rev TAG" or "rev TAG of PARENT".
bool ParseTagLine(std::string_view line, std::string& tag, std::string& parent) {
  if (!line.starts_with("rev ")) return false;
  line.remove_prefix(4);
  const std::size_t blank = line.find(' ');
  tag = std::string(line.substr(0, blank));
  parent.clear();
  if (blank == std::string_view::npos) return !tag.empty();
  const std::string_view rest = line.substr(blank);
  if (!rest.starts_with(" of ") || rest.size() == 4) return false;
  parent = std::string(rest.substr(4));
  return !tag.empty() && parent.find(' ') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// A driver as a child process: its status lines come on a pipe, and in the delete mode a
// byte on its standard input tells it to go.

class Child {
 public:
  Child(const std::vector<std::string>& args, bool withInput) {
    int status[2], input[2] = {-1, -1};
    if (::pipe2(status, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (withInput && ::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Out of the way first, so that neither dup2 closes the other's source.
      const int out = ::fcntl(status[1], F_DUPFD_CLOEXEC, 10);
      const int in = withInput ? ::fcntl(input[0], F_DUPFD_CLOEXEC, 10) : -1;
      if (out < 0 || ::dup2(out, 3) != 3) ::_exit(126);
      if (withInput && (in < 0 || ::dup2(in, 0) != 0)) ::_exit(126);
      ::execv(argv[0], const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(status[1]);
    fd_ = status[0];
    if (withInput) {
      ::close(input[0]);
      input_ = input[1];
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
  }
  ~Child() {
    if (pid_ > 0) Kill();
    if (fd_ >= 0) ::close(fd_);
    if (input_ >= 0) ::close(input_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int fd() const { return fd_; }
  bool open() const { return !ended_; }

  // Reads what the driver has said (poll told that there is something): false when its
  // output has ended.
  bool Take() {
    char buf[65536];
    ssize_t n;
    do n = ::read(fd_, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    said_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // The next whole line said and not yet taken; a line cut short is never given.
  std::optional<std::string> NextLine() {
    const std::size_t end = said_.find('\n', taken_);
    if (end == std::string::npos) {
      said_.erase(0, taken_);
      taken_ = 0;
      return std::nullopt;
    }
    std::string line = said_.substr(taken_, end - taken_);
    taken_ = end + 1;
    return line;
  }
  void Go() {
    const char go = 'g';
    while (::write(input_, &go, 1) < 0 && errno == EINTR) {
    }
  }
  // SIGKILL, then everything the driver said before it died. Gives the wait status.
  int Kill() {
    ::kill(pid_, SIGKILL);
    return Reap();
  }
  // Reads the rest of what the driver says and waits for it to end. Gives the wait status.
  int Reap() {
    while (!ended_ && Take()) {
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1, input_ = -1;
  bool ended_ = false;
  std::string said_;
  std::size_t taken_ = 0;
};

// Waits until `until` or until `stop` holds, taking what the children say as it comes and
// giving each whole line to `onLine(i, line)`.
void Pump(const std::vector<Child*>& children, Clock::time_point until,
          const std::function<void(std::size_t, const std::string&)>& onLine,
          const std::function<bool()>& stop) {
  while (!stop()) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    std::vector<pollfd> polls;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (!children[i]->open()) continue;
      polls.push_back({children[i]->fd(), POLLIN, 0});
      which.push_back(i);
    }
    if (polls.empty()) {
      std::this_thread::sleep_for(milliseconds(std::min<long>(left, 10)));
      continue;
    }
    const int r = ::poll(polls.data(), polls.size(), static_cast<int>(std::max<long>(left, 1)));
    if (r < 0 && errno == EINTR) continue;
    for (std::size_t p = 0; p < polls.size(); ++p) {
      if (!polls[p].revents) continue;
      Child& c = *children[which[p]];
      c.Take();
      while (auto line = c.NextLine()) onLine(which[p], *line);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// What the drivers said, kept per body and per record name.

// What came of the command that wrote a body.
enum class Fate { Seed, Pending, Done, Mismatch, Busy, Killed };
const char* NameOf(Fate f) {
  switch (f) {
    case Fate::Seed: return "seeded";
    case Fate::Pending: return "pending";
    case Fate::Done: return "done";
    case Fate::Mismatch: return "mismatch";
    case Fate::Busy: return "busy";
    case Fate::Killed: return "killed in flight";
  }
  return "?";
}
// Whether a command of that fate may have written its body.
bool MayHaveWritten(Fate f) { return f == Fate::Seed || f == Fate::Done || f == Fate::Killed; }

struct Body {
  std::string name, tag, parent;  // parent: empty for a seed or an Add
  std::string bytes;
  Fate fate = Fate::Pending;
};

struct History {
  std::string root;                        // the tag of its Add or seed
  std::vector<std::string> edits;          // tags of its Edits' bodies
  std::vector<std::string> fetched;        // bytes each fetch of it read
  int deletesDone = 0, deletesKilled = 0;
  bool existed = false;                    // a command reported done proves it was there
};

enum class Command { None, Add, Fetch, Edit, Delete };

// The command a driver is running, as far as its lines tell.
struct Flight {
  Command command = Command::None;
  std::string name, tag;
  std::string lastFetchTag;  // the body its last fetch read, for the Edit that follows
};

struct Figures {
  int processes = 0, kills = 0, finalKills = 0;
  int adds = 0, deletes = 0, edits = 0, fetches = 0, reloads = 0;
  int mismatches = 0, busy = 0;
  std::map<std::string, int> killedDuring;
  int recordsChecked = 0, lost = 0, damaged = 0, unknown = 0, duplicated = 0, resurrected = 0,
      lostEdits = 0, wroteWhenItShouldNot = 0;
};

class Ledger {
 public:
  // Problems found, in words; capped so that one fault does not flood the output.
  void Problem(const std::string& what) {
    if (++problemCount_ <= 30) problems_ += what + "\n";
  }
  std::string problems() const {
    return problems_ + (problemCount_ > 30 ? "... and " + std::to_string(problemCount_ - 30) +
                                                 " more\n"
                                           : "");
  }
  Figures& figures() { return figures_; }

  // A record of the seeded file.
  void Seed(const std::string& bytes) {
    const std::string tag = Register(bytes, std::nullopt, false);
    if (!tag.empty()) {
      bodies_[tag].fate = Fate::Seed;
      History& h = histories_[bodies_[tag].name];
      h.root = tag;
      h.existed = true;
    }
  }

  // One line said by driver `who` while running `flight`.
  void Take(const std::string& who, Flight& flight, std::string_view line) {
    const std::string_view word = line.substr(0, line.find(' '));
    const std::string_view rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    auto expectIdle = [&] {
      if (flight.command != Command::None)
        Problem(who + " started a command before the last one ended: " + Short(line));
    };
    if (word == "ready" || word == "end") {
      expectIdle();
    } else if (word == "add" || word == "edit") {
      expectIdle();
      const std::size_t blank = rest.find(' ');
      const std::string name(rest.substr(0, blank));
      const std::optional<std::string> bytes =
          blank == std::string_view::npos ? std::nullopt : Unhex(rest.substr(blank + 1));
      if (!bytes) return Problem(who + " said " + Short(line));
      const std::string tag = Register(*bytes, name, word == "edit");
      if (tag.empty()) return Problem(who + " gave a body that is not right: " + Short(line));
      if (word == "add") {
        std::string& root = histories_[name].root;
        if (!root.empty()) Problem(who + " added " + name + " a second time");
        root = tag;
        flight = {Command::Add, name, tag, {}};
      } else {
        if (bodies_[tag].parent != flight.lastFetchTag)
          Problem(who + "'s Edit of " + name + " is made from " + bodies_[tag].parent +
                  ", not from " + flight.lastFetchTag + " that its fetch read");
        histories_[name].edits.push_back(tag);
        flight = {Command::Edit, name, tag, {}};
      }
    } else if (word == "fetch" || word == "delete") {
      expectIdle();
      flight = {word == "fetch" ? Command::Fetch : Command::Delete, std::string(rest), {}, {}};
    } else if (word == "done") {
      Done(who, flight, rest);
      flight.command = Command::None;
    } else if (word == "mismatch" || word == "busy") {
      const bool busy = word == "busy";
      ++(busy ? figures_.busy : figures_.mismatches);
      if (flight.command == Command::Add && !busy)
        Problem(who + "'s Add of " + flight.name + " reported a mismatch");
      if (flight.command == Command::None) Problem(who + " said " + Short(line) + " between commands");
      if (flight.command == Command::Add || flight.command == Command::Edit)
        bodies_[flight.tag].fate = busy ? Fate::Busy : Fate::Mismatch;
      flight.command = Command::None;
    } else {
      // "notice", "error" and anything else are faults.
      Problem(who + " said " + Short(line));
    }
  }

  // The driver running `flight` was killed, or ended: its command may or may not have
  // happened.
  void Killed(Flight& flight) {
    static constexpr const char* kNames[] = {"between commands", "Add", "fetch", "Edit",
                                             "Delete"};
    ++figures_.killedDuring[kNames[static_cast<int>(flight.command)]];
    if (flight.command == Command::Add || flight.command == Command::Edit)
      bodies_[flight.tag].fate = Fate::Killed;
    if (flight.command == Command::Delete) ++histories_[flight.name].deletesKilled;
    flight = {};
  }

  // Checks the contact file `dat`, read after the final load, against everything said.
  void CheckFile(const std::string& dat, const std::vector<StoredRecord>& records) {
    std::map<std::string, std::vector<std::string>> found;  // name -> tags of its records
    for (const StoredRecord& r : records) {
      const std::string bytes = dat.substr(r.begin, r.end - r.begin);
      const auto tag = tagOfBytes_.find(bytes);
      if (tag == tagOfBytes_.end()) {
        const bool known = histories_.count(r.name) && !histories_[r.name].root.empty();
        ++(known ? figures_.damaged : figures_.unknown);
        Problem("the record at byte " + std::to_string(r.begin) + " named \"" + r.name + "\" " +
                (known ? "holds bytes that no writer wrote for it: " : "was never added: ") +
                Hex(bytes.substr(0, 80)));
        continue;
      }
      found[r.name].push_back(tag->second);
      ++figures_.recordsChecked;
    }
    for (auto& [name, h] : histories_) {
      if (h.root.empty()) {
        Problem("\"" + name + "\" was deleted or fetched but never added");
        continue;
      }
      if (h.deletesDone > 1)
        Problem("\"" + name + "\" was deleted " + std::to_string(h.deletesDone) + " times");
      // Whatever a fetch read was written for this record by a command that may have written.
      std::vector<std::string> onHistory;  // tags that must lie on the record's history
      for (const std::string& bytes : h.fetched) {
        const auto tag = tagOfBytes_.find(bytes);
        if (tag == tagOfBytes_.end() || bodies_[tag->second].name != name) {
          Problem("a fetch of \"" + name + "\" read bytes no writer wrote for it: " +
                  Hex(bytes.substr(0, 80)));
          continue;
        }
        onHistory.push_back(tag->second);
      }
      for (const std::string& e : h.edits)
        if (bodies_[e].fate == Fate::Done) onHistory.push_back(e);
      std::sort(onHistory.begin(), onHistory.end());
      onHistory.erase(std::unique(onHistory.begin(), onHistory.end()), onHistory.end());
      const std::vector<std::string>& tags = found[name];
      if (tags.size() > 1) {
        ++figures_.duplicated;
        Problem("\"" + name + "\" is in the file " + std::to_string(tags.size()) + " times");
      }
      if (!tags.empty()) {
        if (h.deletesDone) {
          ++figures_.resurrected;
          Problem("\"" + name + "\" is in the file although its Delete was reported done");
        }
        CheckHistory(name, h, tags.front(), onHistory);
      } else {
        if (h.existed && !h.deletesDone && !h.deletesKilled) {
          ++figures_.lost;
          Problem("\"" + name + "\" is missing although nothing deleted it");
        }
        // Gone: what its Edits and fetches saw must still be one history, ending in the
        // deepest of them.
        std::string deepest;
        std::size_t depth = 0;
        for (const std::string& t : onHistory)
          if (const std::size_t d = Depth(t); d >= depth) deepest = t, depth = d;
        if (!deepest.empty()) CheckHistory(name, h, deepest, onHistory);
      }
    }
  }

  // Checks a copy of the file (info.bak): it parses and holds only bodies that were written.
  void CheckCopy(const std::string& what, const std::string& bytes) {
    std::vector<StoredRecord> records;
    if (auto why = Parse(bytes, records)) return Problem(what + " does not parse: " + *why);
    for (const StoredRecord& r : records) {
      const auto tag = tagOfBytes_.find(bytes.substr(r.begin, r.end - r.begin));
      if (tag == tagOfBytes_.end() || !MayHaveWritten(bodies_[tag->second].fate))
        Problem(what + " holds the record \"" + r.name + "\" at byte " + std::to_string(r.begin) +
                " that was never written");
    }
  }

 private:
  static std::string Short(std::string_view line) { return "\"" + std::string(line.substr(0, 120)) + "\""; }

  // Registers the body `bytes` (one record, named `name` when given); its tag, or empty when
  // it is not a right body.
  std::string Register(const std::string& bytes, const std::optional<std::string>& name,
                       bool edit) {
    std::vector<StoredRecord> records;
    if (Parse(bytes, records) || records.size() != 1) return {};
    Body body{records[0].name, {}, {}, bytes, Fate::Pending};
    if (name && body.name != *name) return {};
    if (!ParseTagLine(records[0].firstNotesLine, body.tag, body.parent)) return {};
    if (body.parent.empty() == edit || bodies_.count(body.tag) || tagOfBytes_.count(bytes))
      return {};
    tagOfBytes_[bytes] = body.tag;
    const std::string tag = body.tag;
    bodies_[tag] = std::move(body);
    return tag;
  }

  // The number of bodies from `tag` back to its root.
  std::size_t Depth(std::string tag) {
    std::size_t d = 0;
    while (bodies_.count(tag) && d <= bodies_.size()) {
      ++d;
      tag = bodies_[tag].parent;
    }
    return d;
  }

  // Follows the history of `name` from the body `tip` back to its Add: every body on the way
  // is this record's, of a command that may have written it, and the root is its Add; and
  // every tag of `required` lies on the way.
  void CheckHistory(const std::string& name, const History& h, std::string tip,
                    const std::vector<std::string>& required) {
    std::set<std::string> path;
    for (std::string tag = tip;;) {
      const auto body = bodies_.find(tag);
      if (body == bodies_.end()) return Problem("\"" + name + "\" comes from a body " + tag + " never written");
      if (body->second.name != name)
        return Problem("\"" + name + "\" comes from " + tag + ", a body of \"" + body->second.name + "\"");
      if (!MayHaveWritten(body->second.fate)) {
        ++figures_.wroteWhenItShouldNot;
        Problem("\"" + name + "\" holds or comes from body " + tag + " whose command reported " +
                NameOf(body->second.fate) + " and should have written nothing");
      }
      if (!path.insert(tag).second) return Problem("the history of \"" + name + "\" goes round");
      if (body->second.parent.empty()) {
        if (tag != h.root) Problem("\"" + name + "\" goes back to " + tag + ", not to its Add");
        break;
      }
      tag = body->second.parent;
    }
    for (const std::string& r : required) {
      if (path.count(r)) continue;
      ++figures_.lostEdits;
      Problem("\"" + name + "\": body " + r + " (" + NameOf(bodies_[r].fate) +
              ") is not in the history of what the file holds (" + tip + "): an Edit was lost");
    }
  }

  void Done(const std::string& who, Flight& flight, std::string_view rest) {
    switch (flight.command) {
      case Command::None:
        return Problem(who + " said done between commands");
      case Command::Add:
        ++figures_.adds;
        if (rest == "reloaded") ++figures_.reloads;
        else if (!rest.empty()) Problem(who + " said \"done " + std::string(rest.substr(0, 60)) + "\"");
        bodies_[flight.tag].fate = Fate::Done;
        histories_[flight.name].existed = true;
        return;
      case Command::Fetch: {
        ++figures_.fetches;
        const std::optional<std::string> bytes = Unhex(rest);
        if (!bytes) return Problem(who + "'s fetch of " + flight.name + " said no bytes");
        std::vector<StoredRecord> records;
        std::string parent;
        if (Parse(*bytes, records) || records.size() != 1 || records[0].name != flight.name ||
            !ParseTagLine(records[0].firstNotesLine, flight.lastFetchTag, parent))
          return Problem(who + "'s fetch of " + flight.name + " read " + Hex(bytes->substr(0, 80)));
        histories_[flight.name].fetched.push_back(*bytes);
        histories_[flight.name].existed = true;
        return;
      }
      case Command::Edit:
        ++figures_.edits;
        bodies_[flight.tag].fate = Fate::Done;
        histories_[flight.name].existed = true;
        return;
      case Command::Delete:
        ++figures_.deletes;
        ++histories_[flight.name].deletesDone;
        histories_[flight.name].existed = true;
        return;
    }
  }

  std::map<std::string, Body> bodies_;
  std::map<std::string, std::string> tagOfBytes_;
  std::map<std::string, History> histories_;
  Figures figures_;
  std::string problems_;
  int problemCount_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Random text for the seeded records, by the same rules as the drivers' text: ASCII, letters
// of Windows-1252, never CR, LF or 0x1A, never "!" and 0xFF at the start of a line.

class TextMaker {
 public:
  explicit TextMaker(unsigned long seed) : random_(seed) {}
  std::string Text(std::size_t longest) {
    static constexpr std::string_view kLetters = "\xC4\xC9\xD6\xDC\xDF\xE0\xE4\xE9\xF1\xF6\xFC\xFF\x80\x93\x94";
    std::string text;
    for (auto n = random_() % (longest + 1); n > 0; --n) {
      const auto roll = random_() % 100;
      text += roll < 88 ? static_cast<char>(' ' + random_() % 95)
                        : roll < 98 ? kLetters[random_() % kLetters.size()] : '!';
    }
    if (text.starts_with("!\xFF")) text[1] = '?';
    return text;
  }
  Record SeedRecord(std::size_t n) {
    const RecordKind kind = static_cast<RecordKind>(1 + random_() % 3);
    Record r = testing::MakeRecord(kind, {"seed-" + std::to_string(n)});
    for (std::size_t i = 1; i < r.fields.size(); ++i)
      if (random_() % 2) r.fields[i] = Text(20);
    r.notes = "rev s" + std::to_string(n);
    for (auto lines = random_() % 3; lines > 0; --lines) r.notes += "\r\n" + Text(50);
    return r;
  }
  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
};

// ---------------------------------------------------------------------------------------------
// Many writers, killed and replaced at random instants.

struct Slot {
  std::unique_ptr<Child> child;
  std::string who;
  Flight flight;
};

// Runs four drivers on the folder `dir` for `seconds`, killing one at random instants and
// starting another in its place; then kills them all, loads the index once more and checks
// the folder. `seedRecords` records are written first (none: there is no info.dat at all).
void RunWriters(const char* title, std::size_t seedRecords, double seconds) {
  const unsigned long seed = RunSeed() + seedRecords;
  std::printf("%s: seed %lu, %.1f s\n", title, seed, seconds);
  const auto started = Clock::now();
  testing::TempDir dir;
  TextMaker maker(seed);
  std::mt19937_64& random = maker.random();
  Ledger ledger;
  if (seedRecords) {
    std::string bytes;
    for (std::size_t n = 1; n <= seedRecords; ++n) {
      const std::string record = testing::RecordBytes(maker.SeedRecord(n));
      ledger.Seed(record);
      bytes += record;
    }
    ASSERT_TRUE(WriteWhole(dir / "info.dat", bytes));
  }
  ASSERT_EQ(ledger.problems(), "");

  constexpr int kDrivers = 4;
  int nextId = 0;
  std::vector<Slot> slots(kDrivers);
  auto start = [&](Slot& s) {
    const std::string id = std::to_string(++nextId);
    // The drivers end by themselves a minute after the test should have, whatever happens.
    s.child = std::make_unique<Child>(
        std::vector<std::string>{WRITERS_DRIVER, dir.path(), id, std::to_string(random()), "3",
                                 std::to_string(seconds + 60)},
        false);
    s.who = "driver " + id;
    s.flight = {};
    ++ledger.figures().processes;
  };
  auto take = [&](Slot& s) {
    while (auto line = s.child->NextLine()) ledger.Take(s.who, s.flight, *line);
  };
  // Kills the driver of `s` (or reaps one whose output ended) and takes its last lines.
  auto stop = [&](Slot& s, bool kill) {
    const int status = kill ? s.child->Kill() : s.child->Reap();
    take(s);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
      ledger.Problem(s.who + " ended by itself, wait status " + std::to_string(status));
    ledger.Killed(s.flight);
  };
  for (Slot& s : slots) start(s);

  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  std::uniform_int_distribution<int> pauseMs(20, 400);
  auto nextKill = Clock::now() + milliseconds(pauseMs(random));
  std::vector<Child*> children;
  for (Slot& s : slots) children.push_back(s.child.get());
  while (Clock::now() < deadline) {
    Pump(children, std::min(nextKill, deadline),
         [&](std::size_t i, const std::string& line) {
           ledger.Take(slots[i].who, slots[i].flight, line);
         },
         [&] {
           return std::any_of(slots.begin(), slots.end(),
                              [](const Slot& s) { return !s.child->open(); });
         });
    // A driver whose output ended before its kill failed: reported, and replaced.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].child->open()) continue;
      stop(slots[i], false);
      start(slots[i]);
      children[i] = slots[i].child.get();
    }
    if (Clock::now() >= nextKill && Clock::now() < deadline) {
      const std::size_t i = random() % slots.size();
      stop(slots[i], true);
      ++ledger.figures().kills;
      start(slots[i]);
      children[i] = slots[i].child.get();
      nextKill = Clock::now() + milliseconds(pauseMs(random));
    }
  }
  for (Slot& s : slots) {
    stop(s, true);
    ++ledger.figures().finalKills;
  }

  // The next start of the program: it puts back an interrupted append and removes what the
  // killed writers left.
  ContactFiles files(dir.path());
  ContactIndex index;
  try {
    LoadIndex(files, index);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the final load failed: " << e.what();
  }
  for (const Notice& n : files.TakeNotices())
    ledger.Problem("the final load gave notice " + std::to_string(static_cast<int>(n.kind)));
  for (const std::string& name : dir.Entries())
    if (name.find(".tmp-") != std::string::npos || name.starts_with("info.dat.undo"))
      ledger.Problem("the folder still holds " + name + " after the final load");

  const std::optional<std::string> dat = ReadWhole(dir / "info.dat");
  ASSERT_TRUE(dat) << "info.dat is gone";
  std::vector<StoredRecord> records;
  if (auto why = Parse(*dat, records)) {
    ADD_FAILURE() << "info.dat does not parse: " << *why;
  } else {
    EXPECT_EQ(index.LabelCount(), records.size()) << "the final load counted other records";
    ledger.CheckFile(*dat, records);
  }
  if (const auto bak = ReadWhole(dir / "info.bak")) ledger.CheckCopy("info.bak", *bak);

  const Figures& f = ledger.figures();
  std::printf(
      "  processes %d, kills %d (+%d at the end); done: %d adds (%d of them reloaded), "
      "%d deletes, %d edits, %d fetches; mismatches %d, busy %d\n",
      f.processes, f.kills, f.finalKills, f.adds, f.reloads, f.deletes, f.edits, f.fetches,
      f.mismatches, f.busy);
  std::printf("  killed during:");
  for (const auto& [command, count] : f.killedDuring) std::printf(" %s %d;", command.c_str(), count);
  std::printf("\n  records checked %zu of %zu (%zu bytes); lost %d, damaged %d, never added %d, "
              "twice %d, deleted yet there %d, edits lost %d, written by a command that "
              "reported nothing written %d; %.1f s\n",
              static_cast<std::size_t>(f.recordsChecked), records.size(), dat->size(), f.lost,
              f.damaged, f.unknown, f.duplicated, f.resurrected, f.lostEdits,
              f.wroteWhenItShouldNot, Seconds(Clock::now() - started));
  EXPECT_EQ(ledger.problems(), "");
  EXPECT_EQ(f.lost, 0);
  EXPECT_EQ(static_cast<std::size_t>(f.recordsChecked), records.size());
  // The run must have done what it is for: commands of every kind, conflicts and kills.
  EXPECT_GT(f.adds, 0);
  EXPECT_GT(f.deletes, 0);
  EXPECT_GT(f.edits, 0);
  EXPECT_GT(f.mismatches, 0);
  EXPECT_GT(f.kills, 0);
}

TEST(WritersTest, ManyWritersKilledAtRandomOnASeededFile) {
  RunWriters("four writers on 300 records", 300, BudgetSeconds() * 0.75);
}

// No info.dat at first: the first load of the four creates it.
TEST(WritersTest, ManyWritersKilledAtRandomFromNoFile) {
  RunWriters("four writers from no file", 0, BudgetSeconds() * 0.25);
}

// ---------------------------------------------------------------------------------------------
// Two Deletes racing on a large file.

// A contact file of at least `bytes` bytes of small records named "r<n>", made fast, with
// where each record starts.
struct LargeFile {
  std::string bytes;
  std::vector<std::size_t> starts;

  explicit LargeFile(std::size_t atLeast) {
    bytes.reserve(atLeast + 4096);
    static constexpr const char* kCities[] = {"Leeds", "Cork", "Z\xFCrich", "Hobart", "Montr\xE9" "al"};
    for (std::size_t n = 0; bytes.size() < atLeast; ++n) {
      starts.push_back(bytes.size());
      const std::string num = std::to_string(n);
      const char* city = kCities[n % 5];
      switch (n % 5) {
        case 0:
        case 1:  // a person: 19 fields
          bytes += "!\xFF" "1\r\nr" + num + "\r\nAna\r\n\r\n\r\n\r\n1970-01-01\r\n" + num +
                   " Mill Lane\r\n\r\n" + city + "\r\n\r\nUK\r\n12345\r\n+44 20 7946 " + num +
                   "\r\n\r\n\r\nTeacher\r\n\r\np" + num + "@example.org\r\n\r\nMet in " + city +
                   ".\r\n";
          break;
        case 2:
        case 3:  // a company: 12 fields
          bytes += "!\xFF" "2\r\nr" + num + "\r\n" + num + " Quayside\r\n\r\n" + city +
                   "\r\n\r\nIreland\r\nT12 " + num + "\r\n+353 21 " + num +
                   "\r\n\r\n\r\noffice@example.com\r\nhttps://www.example.com/" + num +
                   "\r\nSupplier since 2019.\r\nAsk for the caf\xE9 menu.\r\n";
          break;
        default:  // a site: 2 fields
          bytes += "!\xFF" "3\r\nr" + num + "\r\nhttps://www.example.net/tide/" + num +
                   "\r\nTide tables for " + city + ", updated every spring; the old ones are "
                   "kept on the second page.\r\n";
          break;
      }
      bytes += "Checked again when the office moved.\r\n";  // a second notes line
    }
  }
  std::size_t Count() const { return starts.size(); }
  // The file without the records whose indexes are in `gone` (sorted, distinct).
  std::string Without(const std::vector<std::size_t>& gone) const {
    std::string out;
    out.reserve(bytes.size());
    std::size_t from = 0;
    for (const std::size_t k : gone) {
      out.append(bytes, from, starts[k] - from);
      from = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
    }
    out.append(bytes, from);
    return out;
  }
};

TEST(WritersTest, TwoDeletesRaceOnA50MBFile) {
  const auto started = Clock::now();
  const LargeFile original(50'000'000);
  testing::TempDir source;
  ASSERT_TRUE(WriteWhole(source / "info.dat", original.bytes));
  std::printf("two Deletes racing: %zu records, %zu bytes, made in %.2f s\n", original.Count(),
              original.bytes.size(), Seconds(Clock::now() - started));
  std::mt19937_64 random(RunSeed());
  int round = 0;
  for (const int offsetMs : {0, 100, 200, 300, 400}) {
    SCOPED_TRACE("second Delete " + std::to_string(offsetMs) + " ms after the first");
    testing::TempDir dir;
    std::filesystem::copy_file(source / "info.dat", dir / "info.dat");
    std::size_t picks[2];
    picks[0] = random() % original.Count();
    do picks[1] = random() % original.Count();
    while (picks[1] == picks[0]);

    std::unique_ptr<Child> drivers[2];
    std::string outcome[2];
    Clock::time_point wentAt[2], endedAt[2];
    int readies = 0;
    for (int i = 0; i < 2; ++i)
      drivers[i] = std::make_unique<Child>(
          std::vector<std::string>{WRITERS_DRIVER, dir.path(), std::to_string(++round * 10 + i),
                                   std::to_string(random()), "3", "delete",
                                   "r" + std::to_string(picks[i])},
          true);
    const std::vector<Child*> children{drivers[0].get(), drivers[1].get()};
    auto onLine = [&](std::size_t i, const std::string& line) {
      if (line.starts_with("ready ")) {
        ++readies;
        EXPECT_EQ(line.substr(6, line.find(' ', 6) - 6), std::to_string(original.Count()))
            << "driver " << i << " loaded another number of records";
      } else if (line == "delete r" + std::to_string(picks[i])) {
      } else if (line == "done" || line == "mismatch" || line == "busy") {
        outcome[i] = line;
        endedAt[i] = Clock::now();
      } else {
        ADD_FAILURE() << "driver " << i << " said \"" << line.substr(0, 200) << "\"";
      }
    };
    auto bothEnded = [&] { return !drivers[0]->open() && !drivers[1]->open(); };
    // Both load the whole index first, so that the second Delete works from the file as it
    // was before the first.
    Pump(children, Clock::now() + std::chrono::seconds(120), onLine,
         [&] { return readies == 2 || bothEnded(); });
    ASSERT_EQ(readies, 2) << "the drivers did not both load the file";
    wentAt[0] = Clock::now();
    drivers[0]->Go();
    std::this_thread::sleep_until(wentAt[0] + milliseconds(offsetMs));
    wentAt[1] = Clock::now();
    drivers[1]->Go();
    Pump(children, Clock::now() + std::chrono::seconds(120), onLine, bothEnded);
    for (int i = 0; i < 2; ++i) {
      const int status = drivers[i]->Reap();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "driver " << i << " ended with wait status " << status;
    }
    ASSERT_FALSE(outcome[0].empty() || outcome[1].empty()) << "a Delete told no outcome";

    std::vector<std::size_t> gone;
    for (int i = 0; i < 2; ++i)
      if (outcome[i] == "done") gone.push_back(picks[i]);
    std::sort(gone.begin(), gone.end());
    // The first to take the lock finds the file as both loaded it, and deletes; the other
    // then finds it changed. Both indexes were loaded before either Delete began, so two
    // Deletes done would mean one of them worked from a file that was no longer there.
    EXPECT_EQ(gone.size(), 1u) << "outcomes: " << outcome[0] << ", " << outcome[1];

    const std::optional<std::string> dat = ReadWhole(dir / "info.dat");
    ASSERT_TRUE(dat) << "info.dat is gone";
    const std::string wanted = original.Without(gone);
    EXPECT_TRUE(*dat == wanted) << "info.dat is not the original without the records deleted: "
                                << Difference(*dat, wanted);
    // info.bak: the whole file as it was before the Delete that was done.
    const std::optional<std::string> bak = ReadWhole(dir / "info.bak");
    if (!gone.empty()) {
      ASSERT_TRUE(bak) << "no info.bak after a Delete";
      EXPECT_TRUE(*bak == original.bytes)
          << "info.bak is not the file before the Delete: " << Difference(*bak, original.bytes);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}))
        << "a temporary file or a note is left";
    std::printf("  second %3d ms after the first: first (r%zu) %s after %.2f s, second (r%zu) %s "
                "after %.2f s\n",
                offsetMs, picks[0], outcome[0].c_str(), Seconds(endedAt[0] - wentAt[0]), picks[1],
                outcome[1].c_str(), Seconds(endedAt[1] - wentAt[1]));
  }
  std::printf("  %.1f s in all\n", Seconds(Clock::now() - started));
}

}  // namespace
}  // namespace tolvane
