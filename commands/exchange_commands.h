#pragma once
// Import and Export, from the list's right-click menu (Ctrl+I, Ctrl+E; Ctrl+E in the Find window
// too). Import asks for its files with the platform's file dialog, then tells what it did in a
// window of its own, and the list shows the new entries; Export asks with Qt's own file dialog,
// which holds the choice of entries, proposes contacts.vcf, and says when it is done.

#include <QStringList>

#include "commands/commands.h"
#include "commands/entries_choice.h"
#include "find/find_contacts.h"

namespace tolvane {

// Asks for the files and imports them. Errors as the other commands raise them; a file that
// cannot be read is ImportFileError.
void ImportCommand(const CommandContext& c);
// Imports `paths` and shows the report (the part after the file dialog).
void ImportFilesCommand(const CommandContext& c, const QStringList& paths);

// Asks for a file, a format and the entries (all of them, or the selected one) and exports
// them; then says how many it wrote.
void ExportCommand(const CommandContext& c);
// The same, with `entries` offered: from the Find window, `text` is the one it searches, and
// its hits are offered too. Without `text`, info.dat is read for any choice but all entries.
void ExportEntries(QWidget* owner, ContactFiles& files, const ContactText* text, const ContactIndex& index,
                   const ChosenEntries& entries);
// The file dialog's filters, one for each format: vCard 3.0, vCard 4.0, CSV.
QStringList ExportFilters();

}  // namespace tolvane
