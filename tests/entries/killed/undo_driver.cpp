// Deletes one record of the contact file of a directory, then undoes and redoes that Delete in
// turn until it is killed, through the window's history as the desktop program keeps it. The
// undo kill test starts it, kills it with SIGKILL at a random instant and then looks at what the
// kill left behind.
//
//   undo_driver DIRECTORY K STATUS_FD
//
// Before and after each step a line goes to STATUS_FD, each in one write(2):
//
//   ready N      the index is loaded and holds N records
//   delete       the Delete of record K starts
//   undo, redo   an Undo or a Redo of it starts
//   done         the step has ended
//   error TEXT   a step failed; the driver then exits with status 2

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "entries/entry_operations.h"
#include "entries/undo_history.h"
#include "index/load_index.h"
#include "support/status_line.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DIRECTORY K STATUS_FD\n", argv[0]);
    return 1;
  }
  const tolvane::testing::Status status(std::atoi(argv[3]));
  try {
    tolvane::ContactFiles files(argv[1]);
    tolvane::ContactIndex index;
    tolvane::UndoHistory history;
    tolvane::LoadIndex(files, index);
    status.Say("ready " + std::to_string(index.LabelCount()));
    status.Say("delete");
    history.Push(tolvane::DeleteEntry(files, index, std::strtoul(argv[2], nullptr, 10)));
    status.Say("done");
    for (;;) {
      status.Say("undo");
      history.Undo(files, index);
      status.Say("done");
      status.Say("redo");
      history.Redo(files, index);
      status.Say("done");
    }
  } catch (const std::exception& e) {
    status.Say(std::string("error ") + e.what());
  }
  return 2;
}
