// export --pdf -o FILE [TEXT]: the phone and address list that the desktop prints, as a PDF.
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "exchange/export.h"
#include "exchange/export_formats.h"

namespace tolvane {

int RunPdfExport(Invocation& call) {
  for (const ExportFormatInfo& f : kExportFormats)
    if (call.Has(f.option)) throw UsageError(std::string("export --pdf takes no ") + f.option);
  // A PDF is no text for a terminal.
  const std::string path = call.Value("-o");
  if (path.empty()) throw UsageError("export --pdf needs -o FILE");
  if (!call.pdf) throw CommandFailed("this build of tolvane writes no PDF");
  std::optional<std::string> needle;
  if (!call.operands.empty()) needle = SearchBytes(call.operands[0]);
  // Only the records that go on the list are kept, by ordinal.
  std::vector<std::optional<Record>> records(1);
  ContactIndex index;
  ReadEntries(call.files, index, [&](std::size_t, char, const Record* record) {
    // A character the file cannot hold: nothing matches.
    const bool keep = record && (call.operands.empty() || (needle && RecordHolds(*record, *needle)));
    records.push_back(keep ? std::optional<Record>(*record) : std::nullopt);
  });
  const PhoneList list = MakePhoneList(BookName(call.files), Today(), index.list(), [&](std::size_t k) {
    return records[k] ? &*records[k] : nullptr;
  });
  const std::string pdf = call.pdf(list);
  WriteExportFile(call.files, path, [&](const std::function<void(std::string_view)>& sink) { sink(pdf); });
  return 0;
}

}  // namespace tolvane
