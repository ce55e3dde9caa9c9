#pragma once
// Export: the records of info.dat, in file order, as vCard 3.0, vCard 4.0, CSV (our layout,
// Outlook's or Google's), LDIF, or their birthdays as iCalendar, in UTF-8, read under the
// folder's shared lock. A record of no known kind is left out.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"
#include "exchange/export_formats.h"

namespace tolvane {

struct ExportOptions {
  ExportFormat format = ExportFormat::VCard3;
  // Which records go out; all when empty.
  std::function<bool(const Record&)> select;
  // Told the number of records written so far, now and then, for a progress display.
  std::function<void(std::size_t written)> progress;
};

// Gives `sink` the export piece by piece (a card or a row at a time) and returns the number of
// records written (for iCalendar, of events); none when there is no info.dat, which still gives
// an empty calendar. Throws FileError and FolderBusy; what `sink` throws ends the export.
std::size_t ExportContacts(ContactFiles& files, const ExportOptions& options,
                           const std::function<void(std::string_view)>& sink);

// Writes the export to the file `path` (through a temporary file beside it, renamed into
// place once it is whole) and returns the number of records written. Throws FileError, and
// OwnFileRefused, with nothing written, when `path` is one of the folder's own files.
std::size_t ExportToFile(ContactFiles& files, const ExportOptions& options, const std::string& path);

// Writes to `path`, as ExportToFile does, those of the records in `records` (the bytes of
// info.dat, read already) whose ordinals `chosen` takes, in file order, and returns how many
// were written (for iCalendar, of events). Throws FileError and OwnFileRefused.
std::size_t ExportChosenToFile(ContactFiles& files, ExportFormat format, std::string_view records,
                               const std::function<bool(std::size_t k)>& chosen, const std::string& path);

// Writes what `write` gives its sink to the file `path` as ExportToFile does: through a
// temporary file, whole or not at all, never one of the folder's own files. Throws FileError
// and OwnFileRefused.
void WriteExportFile(ContactFiles& files, const std::string& path,
                     const std::function<void(const std::function<void(std::string_view)>&)>& write);

// One record, its text Windows-1252 as the file holds it, in the export's format; for iCalendar
// its birthday's event, or nothing.
std::string ExportRecord(const Record& record, ExportFormat format);
// What comes before the records: a CSV layout's header row, iCalendar's BEGIN:VCALENDAR;
// nothing for vCards.
std::string ExportHeader(ExportFormat format);
// What comes after them: iCalendar's END:VCALENDAR; nothing for the others.
std::string ExportTail(ExportFormat format);

}  // namespace tolvane
