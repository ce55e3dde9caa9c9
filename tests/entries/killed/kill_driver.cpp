// Runs Delete, Edit and Add on the contact file of a directory, one after another, until it
// is killed. The kill test starts it, kills it with SIGKILL at a random instant and then looks
// at what the kill left behind.
//
//   kill_driver DIRECTORY SEED STATUS_FD [large-adds]
//
// With large-adds it runs only Add, each of a record carrying 8 MB of pasted notes, so that
// most of its time goes into writing one record at the end of the file.
//
// The commands use the engine exactly as the desktop program does, through its write
// transaction (AddEntry, DeleteEntry, EditEntry): the entry is picked by its position in the
// sorted list, the record by FindOrdinal, and the index is updated only after the file work
// has succeeded. Before and after each command a line goes to STATUS_FD,
// each line in one write(2), so that the test knows which command a kill interrupted and what
// that command was writing:
//
//   ready N              the index is loaded and holds N records
//   delete K             Delete of record K starts
//   edit K               Edit of record K starts (with the fetch that fills its dialog)
//   add                  Add starts (with the fetch of the record it is modelled on)
//   body HEX             the Edit or Add started will store these bytes, marker line
//                        included: as record K, or at the end of the file
//   done                 the command, index update included, has ended
//   error TEXT           a command failed; the driver then exits with status 2
//
// Add and Edit take a record fetched from the file and change it the way a user would: other
// names, another telephone number, new notes.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "entries/entry_operations.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "support/fixtures.h"
#include "support/status_line.h"

namespace tolvane {
namespace {

using testing::Hex;
using testing::Status;

class Driver {
 public:
  Driver(const std::string& directory, unsigned long seed, int statusFd, bool largeAdds)
      : files_(directory), random_(seed), status_(statusFd), largeAdds_(largeAdds) {}

  [[noreturn]] void Run() {
    LoadIndex(files_, index_);
    status_.Say("ready " + std::to_string(index_.LabelCount()));
    for (;;) {
      const int pick = static_cast<int>(random_() % 3);
      if (index_.LabelCount() == 0 || pick == 2 || largeAdds_) {
        Add();
      } else if (pick == 0) {
        Delete();
      } else {
        Edit();
      }
      status_.Say("done");
    }
  }

 private:
  // The record of a random entry of the list, as a click on it selects it.
  std::size_t PickRecord() {
    const auto pos = static_cast<int>(random_() % index_.list().Count());
    return index_.FindOrdinal(pos);
  }

  void Delete() {
    const std::size_t k = PickRecord();
    status_.Say("delete " + std::to_string(k));
    DeleteEntry(files_, index_, k);
  }

  void Edit() {
    const std::size_t k = PickRecord();
    status_.Say("edit " + std::to_string(k));
    const std::optional<Record> record = LockAndFetchRecord(files_, index_, k);
    if (!record) throw std::runtime_error("record " + std::to_string(k) + " has no known kind");
    const Record changed = Changed(*record);
    status_.Say("body " + Hex(testing::RecordBytes(changed)));
    EditEntry(files_, index_, k, changed);
  }

  void Add() {
    status_.Say("add");
    Record record;
    if (index_.LabelCount() == 0) {
      record = testing::MakeRecord(RecordKind::Site, {"Start", "https://start.example.org/"});
    } else {
      const std::optional<Record> model = LockAndFetchRecord(files_, index_, PickRecord());
      if (!model) throw std::runtime_error("a record has no known kind");
      record = Changed(*model);
    }
    if (largeAdds_) {
      const std::string line = "Pasted from a letter: " + std::string(70, 'p') + "\r\n";
      while (record.notes.size() < (8u << 20)) record.notes += line;
    }
    status_.Say("body " + Hex(testing::RecordBytes(record)));
    AddEntry(files_, index_, record);
  }

  std::string_view Pick(std::initializer_list<std::string_view> words) {
    return words.begin()[random_() % words.size()];
  }

  std::string Telephone() {
    return "+44 20 " + std::to_string(7000 + random_() % 3000) + " " +
           std::to_string(1000 + random_() % 9000);
  }

  // The record with a new name (so a new label), a new telephone number and new notes.
  Record Changed(Record r) {
    const std::string tag = std::to_string(++changes_);
    switch (r.kind) {
      case RecordKind::Person:
        r.fields[0] =
            std::string(Pick({"Lindqvist", "Okafor", "Brandt", "M\xFCller", "Varga"})) + tag;
        if (random_() % 2) r.fields[1] = Pick({"Ines", "Tomas", "Ana\xEFs", "Kofi", "Ruth"});
        r.fields[2] = random_() % 4 ? "" : std::string(Pick({"Bee", "Tom", "Ki"}));
        r.fields[12] = Telephone();
        break;
      case RecordKind::Company:
        r.fields[0] =
            std::string(Pick({"Nordlicht", "Harbour & Sons", "Caf\xE9 Rouge"})) + " " + tag;
        r.fields[7] = Telephone();
        break;
      case RecordKind::Site:
        r.fields[0] = std::string(Pick({"Tide tables", "Rail times", "Recipes"})) + " " + tag;
        r.fields[1] = "https://www.example.org/" + tag;
        break;
    }
    r.notes = random_() % 3 ? "Changed " + tag + "\r\n" + std::string(random_() % 120, 'x') : "";
    return r;
  }

  ContactFiles files_;
  ContactIndex index_;
  std::mt19937_64 random_;
  Status status_;
  bool largeAdds_;
  unsigned long changes_ = 0;
};

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  const bool largeAdds = argc == 5 && std::string_view(argv[4]) == "large-adds";
  if (argc != 4 && !largeAdds) {
    std::fprintf(stderr, "usage: %s DIRECTORY SEED STATUS_FD [large-adds]\n", argv[0]);
    return 1;
  }
  const tolvane::testing::Status status(std::atoi(argv[3]));
  try {
    tolvane::Driver(argv[1], std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]), largeAdds)
        .Run();
  } catch (const tolvane::FileError& e) {
    status.Say("error FileError " + e.UserText());
  } catch (const tolvane::IndexMismatch& e) {
    status.Say(std::string("error IndexMismatch ") + e.what());
  } catch (const std::exception& e) {
    status.Say(std::string("error ") + e.what());
  }
  return 2;
}
