#pragma once
// Import and Export, from the list's right-click menu (Ctrl+I, Ctrl+E). Each asks for its
// files with the platform's file dialog; Import then tells what it did in a window of its own,
// and the list shows the new entries.

#include <QStringList>

#include "commands/commands.h"

namespace tolvane {

// Asks for the files and imports them. Errors as the other commands raise them; a file that
// cannot be read is ImportFileError.
void ImportCommand(const CommandContext& c);
// Imports `paths` and shows the report (the part after the file dialog).
void ImportFilesCommand(const CommandContext& c, const QStringList& paths);

// Asks for a file and a format and exports every record to it.
void ExportCommand(const CommandContext& c);
// Exports to `path` in the format that `filter` (one of ExportFilters) names.
void ExportFileCommand(const CommandContext& c, const QString& path, const QString& filter);
// The file dialog's filters, one for each format: vCard 3.0, vCard 4.0, CSV.
QStringList ExportFilters();

}  // namespace tolvane
