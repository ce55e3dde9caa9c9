#include "commands/undo_commands.h"

#include "commands/ansi_text.h"
#include "commands/message_box.h"

namespace tolvane {
namespace {

QString NameOf(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Add: return QStringLiteral("Add");
    case ChangeKind::Delete: return QStringLiteral("Delete");
    case ChangeKind::Edit: return QStringLiteral("Edit");
    case ChangeKind::Import: return QStringLiteral("Import");
    case ChangeKind::Merge: return QStringLiteral("Merge");
    case ChangeKind::Sync: return QStringLiteral("Sync");
  }
  return {};
}

// "Undo" alone, or with the change it takes back and what that named.
QString TextFor(const QString& verb, const RecordChange* change) {
  if (!change) return verb;
  QString text = verb + QLatin1Char(' ') + NameOf(change->kind);
  if (!change->label.empty()) text += QStringLiteral(" of ") + FromAnsi(change->label);
  return text;
}

// Undo or Redo: the user's change, unless the records are no longer as it expects.
bool Step(const CommandContext& c, void (UndoHistory::*step)(ContactFiles&, ContactIndex&),
          const RecordChange* change) {
  if (!c.history || !change) return false;
  try {
    (c.history->*step)(c.files, c.index);
  } catch (const UndoRefused&) {
    c.files.TakeNotices();  // the list was read again, which the message says
    ShowMessageBox(c.owner, QMessageBox::Warning,
                   QStringLiteral("The entries of this change were changed in another window or "
                                  "program since. The list shows them as they are now; nothing "
                                  "was undone or redone."));
  }
  return true;  // the list shows a change, or the file as it is now
}

}  // namespace

QString UndoText(const UndoHistory& history) {
  return TextFor(QStringLiteral("Undo"), history.NextUndo());
}
QString RedoText(const UndoHistory& history) {
  return TextFor(QStringLiteral("Redo"), history.NextRedo());
}

bool UndoCommand(const CommandContext& c) {
  return Step(c, &UndoHistory::Undo, c.history ? c.history->NextUndo() : nullptr);
}
bool RedoCommand(const CommandContext& c) {
  return Step(c, &UndoHistory::Redo, c.history ? c.history->NextRedo() : nullptr);
}

}  // namespace tolvane
