#include "commands/commands.h"

#include <QTimer>

#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "contacts/error.h"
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

namespace {

// Whether a write that failed with `error` left info.dat as the list knows it: a failed
// transaction keeps files.seen naming the file only when its old bytes are there whole.
bool LeftTheFileAsItWas(const CommandContext& c, const Error& error) {
  if (!c.tell || (error.kind() != ErrorKind::File && error.kind() != ErrorKind::FolderBusy)) return false;
  try {
    return c.files.seen.known() && CurrentStamp(c.files) == c.files.seen;
  } catch (const Error&) {
    return false;  // what cannot be looked at may have changed
  }
}

// Shows `dialog` until `write` takes what the user typed, or the user cancels. A write that
// fails and leaves info.dat as it was is told, and the dialog opens again with the user's text,
// so that Ok can be pressed again once the cause is mended; any other failure ends the command.
template <typename Write>
bool UntilWritten(const CommandContext& c, EntryDialog& dialog, Write write) {
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return false;
    try {
      write(dialog.record());
      return true;
    } catch (const Error& e) {
      if (!LeftTheFileAsItWas(c, e)) throw;
      c.tell(std::current_exception());
    }
  }
}

}  // namespace

void AddCommand(const CommandContext& c) {
  RecordKind kind;
  {
    Taddwhat chooser(c.owner);
    if (chooser.exec() != QDialog::Accepted) return;
    kind = chooser.chosenKind();
  }
  const auto dialog = MakeEntryDialog(kind, c.owner);
  UntilWritten(c, *dialog, [&c](const Record& record) { Remember(c, AddEntry(c.files, c.index, record)); });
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
  if (!UntilWritten(c, *dialog, [&c, k](const Record& edited) {
        Remember(c, EditEntry(c.files, c.index, k, edited));
      }))
    return false;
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
