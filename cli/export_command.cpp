// export [--vcard3|--vcard4|--csv|--csv=outlook|--csv=google|--ldif|--ics] [-o FILE] [TEXT]: the entries in another program's format.
#include <iterator>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "cli/text.h"
#include "exchange/export.h"

namespace tolvane {
namespace {

// "export takes one of --vcard3, --vcard4, --csv, --csv=outlook, --csv=google, --ldif and --ics"
std::string OneFormatOnly() {
  std::string text = "export takes one of ";
  const std::size_t n = std::size(kExportFormats);
  for (std::size_t i = 0; i < n; ++i)
    text.append(i == 0 ? "" : i + 1 == n ? " and " : ", ").append(kExportFormats[i].option);
  return text;
}

ExportFormat FormatOf(const Invocation& call) {
  std::optional<ExportFormat> format;
  for (const ExportFormatInfo& f : kExportFormats) {
    if (!call.Has(f.option)) continue;
    if (format && *format != f.format) throw UsageError(OneFormatOnly());
    format = f.format;
  }
  return format.value_or(ExportFormat::VCard3);
}

}  // namespace

int RunExport(Invocation& call) {
  if (call.Has("--pdf")) return RunPdfExport(call);
  ExportOptions options;
  options.format = FormatOf(call);
  std::optional<std::string> needle;
  if (!call.operands.empty()) {
    needle = SearchBytes(call.operands[0]);
    // A character the file cannot hold: nothing matches.
    options.select = [&](const Record& r) { return needle && RecordHolds(r, *needle); };
  }
  Progress progress(call.err, "written");
  options.progress = progress.Callback();
  const std::string path = call.Value("-o");
  if (!path.empty()) ExportToFile(call.files, options, path);
  else ExportContacts(call.files, options, [&](std::string_view piece) { call.out.Write(piece); });
  return 0;
}

}  // namespace tolvane
