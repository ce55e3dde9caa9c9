#pragma once
// Print (Ctrl+P, and "Print..." in the list's right-click menu; Ctrl+P in the Find window too):
// the phone and address list in Qt's print preview, whose print dialog prints it or, through
// "Print to PDF", writes it as a PDF. The "Entries" choice in the preview's tool bar lays out
// all entries, the selected one (offered only while one is selected) or the Find window's hits
// (offered only from the Find window, which then is open).

#include <cstddef>
#include <vector>

#include "commands/commands.h"
#include "commands/entries_choice.h"
#include "find/find_contacts.h"

namespace tolvane {

// Shows the preview of the records of `text`, which was read for `index`, until the user
// closes it. Reads no file.
void ShowPrintPreview(QWidget* owner, const ContactFiles& files, const ContactText& text,
                      const ContactIndex& index, const ChosenEntries& entries);

// From the main window: reads info.dat as Find does, so that a file changed since the list was
// loaded raises IndexMismatch before the preview opens; besides, FileError and FolderBusy.
void PrintCommand(const CommandContext& c);

}  // namespace tolvane
