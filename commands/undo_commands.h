#pragma once
// Undo and Redo of the window's own changes (Ctrl+Z, Ctrl+Shift+Z and the list's menu), and
// the menu's words for them.

#include <QString>

#include "commands/commands.h"

namespace tolvane {

// "Undo Delete of Lindqvist, Maren", or "Undo" when there is nothing to undo; the same for Redo.
QString UndoText(const UndoHistory& history);
QString RedoText(const UndoHistory& history);

// Each returns whether it changed the list; a change whose records were changed elsewhere
// since is refused with a message, and the history stays as it was.
bool UndoCommand(const CommandContext& c);
bool RedoCommand(const CommandContext& c);

}  // namespace tolvane
