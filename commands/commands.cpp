#include "commands/commands.h"

#include <QTimer>

#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "entries/entry_operations.h"

namespace tolvane {
// The old backup that a rewrite retired is freed once the window shows the change: the user
// does not wait for the file system to give its blocks back.
void ReleaseAfterRepaint(const CommandContext& c) {
  ContactFiles& files = c.files;
  QTimer::singleShot(0, c.owner, [&files] { files.ReleaseRetiredBackup(); });
}

void Remember(const CommandContext& c, RecordChange change) {
  if (c.history) c.history->Push(std::move(change));
}

void AddCommand(const CommandContext& c) {
  RecordKind kind;
  {
    Taddwhat chooser(c.owner);
    if (chooser.exec() != QDialog::Accepted) return;
    kind = chooser.chosenKind();
  }
  const auto dialog = MakeEntryDialog(kind, c.owner);
  if (dialog->exec() != QDialog::Accepted) return;
  Remember(c, AddEntry(c.files, c.index, dialog->record()));
}

bool DeleteCommand(const CommandContext& c) {
  if (c.selected < 0) return false;
  Tconfirm2 confirm(c.owner);
  if (confirm.exec() != QDialog::Accepted) return false;
  Remember(c, DeleteEntry(c.files, c.index, c.index.FindOrdinal(c.selected)));
  ReleaseAfterRepaint(c);
  return true;
}

bool EditCommand(const CommandContext& c) {
  if (c.selected < 0) return false;
  const std::size_t k = c.index.FindOrdinal(c.selected);
  const std::optional<Record> record = LockAndFetchRecord(c.files, c.index, k);
  if (!record) return false;
  const auto dialog = MakeEntryDialog(record->kind, c.owner);
  dialog->SetRecord(*record);
  if (dialog->exec() != QDialog::Accepted) return false;
  Remember(c, EditEntry(c.files, c.index, k, dialog->record()));
  ReleaseAfterRepaint(c);
  return true;
}

void ViewCommand(const CommandContext& c) {
  if (c.selected < 0) return;
  const std::optional<Record> record = LockAndFetchRecord(c.files, c.index, c.index.FindOrdinal(c.selected));
  if (!record) return;
  MakeInfoWindow(*record, c.owner)->exec();
}

void AboutCommand(const CommandContext& c) { Tabout1(c.owner).exec(); }

}  // namespace tolvane
