// One of several writers working at once on the contact file of a directory. The writers test
// starts a few of them on one folder, kills them with SIGKILL at random instants, starts new
// ones in their place, and at the end checks every record of the file against what the
// writers said they wrote.
//
//   writers_driver DIRECTORY ID SEED STATUS_FD [SECONDS]
//   writers_driver DIRECTORY ID SEED STATUS_FD delete NAME
//
// The first form loads the index and then runs random commands, as the desktop program makes
// them, until it is killed or SECONDS have passed: Add of a new record, Delete of a record
// picked from its own list, Edit of one (the fetch that fills the dialog, then the change).
// The second form loads the index, waits for one byte on its standard input, and deletes the
// record NAME: the test starts two of them on one large file to race two Deletes.
//
// Every record a driver adds has a name no other record has: "w<ID>-<counter>" as the
// company's or site's name or the person's last name, so that the first field names the
// record wherever it goes. An Edit keeps that field. The first line of a record's notes
// tells which body it is: "rev TAG" for an Add, "rev TAG of PARENT" for an Edit of the body
// PARENT (the one the fetch gave), so that the test can follow each record's history.
//
// Before and after each command one line goes to STATUS_FD, each in one write(2):
//
//   ready N WAIT         the index is loaded and holds N records; WAIT: the lock wait in ms
//   add NAME HEX         Add of the record NAME starts; HEX: its bytes as stored
//   fetch NAME           the fetch of record NAME for an Edit starts (LockAndFetchRecord)
//   edit NAME HEX        Edit of record NAME starts; HEX: the bytes it stores, marker included
//   delete NAME          Delete of record NAME starts
//   done                 the command has ended, index update included; an Add that found the
//                        file changed and loaded the index again says "done reloaded", a
//                        fetch says "done HEX" with the bytes of the record it read
//   mismatch             IndexMismatch: nothing was written; the index is loaded again
//   busy                 FolderBusy: nothing was written
//   notice KIND CODE     a notice other than Reloaded (a note set aside or stuck, a failed
//                        flush): the test counts it as a fault
//   error TEXT           a FileError or another failure; the driver exits with status 2
//   end                  SECONDS have passed; the driver exits with status 0
//
// Like a user, a driver of the first form pauses a moment between commands and over the Edit
// dialog (between the fetch and the change), and half the time picks one of the first few
// entries of the list, which every driver's list shares: so the writers' commands interleave,
// and they often work on the same record at once.
//
// One driver of the first form in four waits only a few milliseconds for the folder's lock
// instead of the usual five seconds, so that FolderBusy happens too and can be seen to write
// nothing. The second form waits the usual time.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/file_error.h"
#include "contacts/folder_lock.h"
#include "contacts/index_mismatch.h"
#include "index/contact_index.h"
#include "entries/entry_operations.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/status_line.h"

namespace tolvane {
namespace {

using Clock = std::chrono::steady_clock;

using testing::Hex;
using testing::Status;

// The name of a record from its label: the label up to the first comma or blank. Names are
// made without either, and a person's label starts with the last name.
std::string NameOfLabel(std::string_view label) {
  return std::string(label.substr(0, label.find_first_of(", ")));
}

// The tag of a body from the first line of its notes, "rev TAG" or "rev TAG of PARENT"; "?"
// when the notes do not start that way.
std::string TagOfNotes(std::string_view notes) {
  const std::string_view first = notes.substr(0, notes.find("\r\n"));
  if (!first.starts_with("rev ")) return "?";
  const std::string_view rest = first.substr(4);
  return std::string(rest.substr(0, rest.find(' ')));
}

enum class Outcome { Done, Mismatch, Busy };

class Driver {
 public:
  Driver(const std::string& directory, std::string id, unsigned long seed, int statusFd)
      : files_(directory), id_(std::move(id)), random_(seed), status_(statusFd) {}

  // One random driver in four waits for the lock only a few milliseconds.
  void MaybeShortWait() {
    if (random_() % 4 == 0) files_.lockWait = std::chrono::milliseconds(random_() % 8);
  }

  void Load() {
    for (;;) {
      try {
        LoadIndex(files_, index_);
        SayNotices();
        return;
      } catch (const FolderBusy&) {
        SayNotices();
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + random_() % 5));
      }
    }
  }

  void SayReady() {
    status_.Say("ready " + std::to_string(index_.LabelCount()) + " " +
                std::to_string(files_.lockWait.count()));
  }

  void Run(std::optional<Clock::time_point> until) {
    MaybeShortWait();
    Load();
    SayReady();
    while (!until || Clock::now() < *until) {
      // A moment between commands, as a user takes one: a writer waiting for the lock gets
      // it then, so that the writers' commands interleave.
      std::this_thread::sleep_for(std::chrono::microseconds(random_() % 4000));
      const auto roll = random_() % 100;
      if (index_.LabelCount() == 0 || roll < 35) {
        Add();
      } else if (roll < 60) {
        Delete(PickRecord());
      } else {
        Edit();
      }
    }
    status_.Say("end");
  }

  // The delete mode: record NAME, once the test says go.
  void DeleteOnGo(std::string_view name) {
    Load();
    std::size_t k = 0;
    for (std::size_t i = 1; i <= index_.LabelCount() && k == 0; ++i)
      if (NameOfLabel(index_.table().Label(i)) == name) k = i;
    if (k == 0) throw std::runtime_error("no record " + std::string(name));
    // The entry of that record in the list, selected as a click on it selects it.
    k = index_.FindOrdinal(static_cast<int>(index_.list().PositionOf(k)));
    SayReady();
    char go;
    while (::read(0, &go, 1) < 0 && errno == EINTR) {
    }
    Delete(k);
  }

 private:
  // The record of a random entry of the list, as a click on it selects it: half the time one
  // of the first few entries, which all the writers then share, so that they often work on
  // the same record at once.
  std::size_t PickRecord() {
    const std::size_t count = index_.list().Count();
    const std::size_t range = random_() % 2 ? std::min<std::size_t>(count, 6) : count;
    return index_.FindOrdinal(static_cast<int>(random_() % range));
  }

  template <typename Work>
  Outcome Attempt(Work work) {
    try {
      work();
      return Outcome::Done;
    } catch (const IndexMismatch&) {
      status_.Say("mismatch");
      SayNotices();
      Load();
      return Outcome::Mismatch;
    } catch (const FolderBusy&) {
      status_.Say("busy");
      SayNotices();
      return Outcome::Busy;
    }
  }

  void SayNotice(const Notice& n) {
    const char* kind = n.kind == Notice::Kind::JournalSetAside ? "set-aside"
                       : n.kind == Notice::Kind::JournalStuck  ? "stuck"
                                                               : "not-flushed";
    status_.Say(std::string("notice ") + kind + " " + std::to_string(n.code));
  }

  // Tells of the notices gathered, but for Reloaded, which only Add gives and its done line
  // tells of.
  void SayNotices() {
    for (const Notice& n : files_.TakeNotices())
      if (n.kind != Notice::Kind::Reloaded) SayNotice(n);
  }

  void SayDone(const std::string& extra = {}) {
    const std::vector<Notice> notices = files_.TakeNotices();
    bool reloaded = false;
    for (const Notice& n : notices) reloaded |= n.kind == Notice::Kind::Reloaded;
    status_.Say(std::string("done") + (reloaded ? " reloaded" : "") +
                (extra.empty() ? "" : " " + extra));
    for (const Notice& n : notices)
      if (n.kind != Notice::Kind::Reloaded) SayNotice(n);
  }

  void Add() {
    Record record;
    const std::string name = "w" + id_ + "-" + std::to_string(++counter_);
    switch (random_() % 3) {
      case 0: record = testing::MakeRecord(RecordKind::Person, {}); break;
      case 1: record = testing::MakeRecord(RecordKind::Company, {}); break;
      default: record = testing::MakeRecord(RecordKind::Site, {}); break;
    }
    record.fields[0] = name;
    for (std::size_t i = 1; i < record.fields.size(); ++i)
      if (random_() % 2) record.fields[i] = Text(24);
    record.notes = Notes("rev " + NewTag());
    status_.Say("add " + name + " " + Hex(testing::RecordBytes(record)));
    if (Attempt([&] { AddEntry(files_, index_, record); }) == Outcome::Done) SayDone();
  }

  void Delete(std::size_t k) {
    status_.Say("delete " + NameOfLabel(index_.table().Label(k)));
    if (Attempt([&] { DeleteEntry(files_, index_, k); }) == Outcome::Done) SayDone();
  }

  void Edit() {
    const std::size_t k = PickRecord();
    const std::string name = NameOfLabel(index_.table().Label(k));
    status_.Say("fetch " + name);
    std::optional<Record> record;
    if (Attempt([&] { record = LockAndFetchRecord(files_, index_, k); }) != Outcome::Done) return;
    if (!record) throw std::runtime_error("record " + name + " has no known kind");
    SayDone(Hex(testing::RecordBytes(*record)));
    if (record->fields.empty() || record->fields[0] != name)
      throw std::runtime_error("the fetch of " + name + " gave another record");
    // The dialog's fields changed here and there, the name kept, new notes, while the user
    // takes a moment over them.
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % 10000));
    Record changed = *record;
    for (std::size_t i = 1; i < changed.fields.size(); ++i)
      if (random_() % 3 == 0) changed.fields[i] = Text(24);
    changed.notes = Notes("rev " + NewTag() + " of " + TagOfNotes(record->notes));
    status_.Say("edit " + name + " " + Hex(testing::RecordBytes(changed)));
    if (Attempt([&] { EditEntry(files_, index_, k, changed); }) == Outcome::Done) SayDone();
  }

  std::string NewTag() { return id_ + "." + std::to_string(++tags_); }

  // Random text of up to `longest` bytes for one line: mostly ASCII, some letters of
  // Windows-1252, now and then "!" and 0xFF inside the line. Never CR, LF or 0x1A, and never
  // "!" and 0xFF at its start, which would make it a marker line.
  std::string Text(std::size_t longest) {
    static constexpr std::string_view kLetters =
        "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98"
        "\x99\x9A\x9B\x9C\x9E\x9F\xA0\xA3\xA9\xBF\xC0\xC4\xC5\xC9\xD6\xDC\xDF\xE0\xE4\xE5\xE7"
        "\xE8\xE9\xEA\xED\xF1\xF3\xF6\xF8\xFA\xFC\xFF";
    std::string text;
    for (auto n = random_() % (longest + 1); n > 0; --n) {
      const auto roll = random_() % 100;
      if (roll < 84) {
        text += static_cast<char>(' ' + random_() % 95);
      } else if (roll < 96) {
        text += kLetters[random_() % kLetters.size()];
      } else if (roll < 98) {
        text += '\t';
      } else {
        text += "!\xFF";
      }
    }
    if (text.starts_with("!\xFF")) text[1] = '?';
    return text;
  }

  // Notes of `first` and up to three lines of random text.
  std::string Notes(std::string first) {
    for (auto lines = random_() % 4; lines > 0; --lines) first += "\r\n" + Text(60);
    return first;
  }

  ContactFiles files_;
  ContactIndex index_;
  std::string id_;
  std::mt19937_64 random_;
  Status status_;
  unsigned long counter_ = 0, tags_ = 0;
};

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  const bool deleteMode = argc == 7 && std::string_view(argv[5]) == "delete";
  if (argc != 5 && argc != 6 && !deleteMode) {
    std::fprintf(stderr,
                 "usage: %s DIRECTORY ID SEED STATUS_FD [SECONDS]\n"
                 "       %s DIRECTORY ID SEED STATUS_FD delete NAME\n",
                 argv[0], argv[0]);
    return 1;
  }
  const tolvane::testing::Status status(std::atoi(argv[4]));
  try {
    tolvane::Driver driver(argv[1], argv[2], std::strtoul(argv[3], nullptr, 10),
                           std::atoi(argv[4]));
    if (deleteMode) {
      driver.DeleteOnGo(argv[6]);
    } else {
      std::optional<tolvane::Clock::time_point> until;
      if (argc == 6)
        until = tolvane::Clock::now() + std::chrono::milliseconds(static_cast<long>(
                                            std::strtod(argv[5], nullptr) * 1000));
      driver.Run(until);
    }
    return 0;
  } catch (const tolvane::FileError& e) {
    status.Say("error FileError " + e.UserText());
  } catch (const std::exception& e) {
    status.Say(std::string("error ") + e.what());
  }
  return 2;
}
