// export [--vcard3|--vcard4|--csv] [-o FILE] [TEXT]: the entries in another program's format.
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/progress.h"
#include "cli/text.h"
#include "exchange/export.h"

namespace tolvane {
namespace {

ExportFormat FormatOf(const Invocation& call) {
  constexpr std::pair<const char*, ExportFormat> kFormats[] = {
      {"--vcard3", ExportFormat::VCard3}, {"--vcard4", ExportFormat::VCard4}, {"--csv", ExportFormat::Csv}};
  std::optional<ExportFormat> format;
  for (const auto& [option, f] : kFormats) {
    if (!call.Has(option)) continue;
    if (format && *format != f) throw UsageError("export takes one of --vcard3, --vcard4 and --csv");
    format = f;
  }
  return format.value_or(ExportFormat::VCard3);
}

}  // namespace

int RunExport(Invocation& call) {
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
