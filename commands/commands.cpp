#include "commands/commands.h"

#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "contacts/append_record.h"
#include "contacts/rewrite.h"
#include "index/fetch_record.h"
#include "index/make_label.h"

namespace tolvane {

void AddCommand(const CommandContext& c) {
  RecordKind kind;
  {
    Taddwhat chooser(c.owner);
    if (chooser.exec() != QDialog::Accepted) return;
    kind = chooser.chosenKind();
  }
  const auto dialog = MakeEntryDialog(kind, c.owner);
  if (dialog->exec() != QDialog::Accepted) return;
  AppendRecord(c.files, dialog->record());
  c.index.Added(MakeLabel(dialog->record()));
}

bool DeleteCommand(const CommandContext& c) {
  if (c.selected < 0) return false;
  Tconfirm2 confirm(c.owner);
  if (confirm.exec() != QDialog::Accepted) return false;
  const std::size_t k = c.index.FindOrdinal(c.selected);
  CopyToBackup(c.files, c.index.CheckFor(k));
  DeleteRecord(c.files, k);
  c.index.Deleted(k);
  return true;
}

bool EditCommand(const CommandContext& c) {
  if (c.selected < 0) return false;
  const std::size_t k = c.index.FindOrdinal(c.selected);
  const std::optional<Record> record = FetchRecord(c.files, c.index, k);
  if (!record) return false;
  const auto dialog = MakeEntryDialog(record->kind, c.owner);
  dialog->SetRecord(*record);
  if (dialog->exec() != QDialog::Accepted) return false;
  CopyToBackup(c.files, c.index.CheckFor(k));
  ReplaceRecord(c.files, k, dialog->record());
  c.index.Edited(k, MakeLabel(dialog->record()));
  return true;
}

void ViewCommand(const CommandContext& c) {
  if (c.selected < 0) return;
  const std::optional<Record> record = FetchRecord(c.files, c.index, c.index.FindOrdinal(c.selected));
  if (!record) return;
  MakeInfoWindow(*record, c.owner)->exec();
}

void AboutCommand(const CommandContext& c) { Tabout1(c.owner).exec(); }

}  // namespace tolvane
