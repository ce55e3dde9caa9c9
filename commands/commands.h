#pragma once
// The commands of the main window. Each runs to completion: it shows its dialog modally,
// does its file work, and only then changes the index. A failed file operation ends the
// command with FileError, a contact file changed by another program with IndexMismatch;
// nothing of the index has changed then, and every dialog the command made is gone.

#include <QWidget>

#include <exception>
#include <functional>

#include "contacts/contact_files.h"
#include "entries/undo_history.h"
#include "index/contact_index.h"

namespace tolvane {

struct CommandContext {
  QWidget* owner;         // owns every dialog and window the command makes
  ContactFiles& files;
  ContactIndex& index;
  int selected;           // the selected list position, -1 for none
  UndoHistory* history = nullptr;  // the window's, which takes every change the command makes
  // Tells the user of an error as the window tells one that ends a command. Add and Edit call
  // it for a write that failed and left info.dat as it was, and then open their form again
  // with what the user typed; without it, such an error ends the command too.
  std::function<void(const std::exception_ptr&)> tell = {};
};

// Gives the history of `c`, if it has one, the change a command made.
void Remember(const CommandContext& c, RecordChange change);

void AddCommand(const CommandContext& c);
// Delete and Edit return whether they changed the list; then no entry is left selected.
bool DeleteCommand(const CommandContext& c);
bool EditCommand(const CommandContext& c);
void ViewCommand(const CommandContext& c);
void AboutCommand(const CommandContext& c);

// For a command that rewrote info.dat: the old file that the rewrite retired is let go once the
// window has shown the change.
void ReleaseAfterRepaint(const CommandContext& c);

}  // namespace tolvane
