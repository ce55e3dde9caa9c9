// import [--dry-run] [--transliterate] [--allow-duplicates] FILE...: the report on stdout; exit
// status 1 when contacts were refused and none was imported.
#include "cli/commands.h"
#include "cli/progress.h"
#include "exchange/import.h"
#include "exchange/import_summary.h"

namespace tolvane {

int RunImport(Invocation& call) {
  ImportOptions options;
  options.dryRun = call.Has("--dry-run");
  options.transliterate = call.Has("--transliterate");
  options.allowDuplicates = call.Has("--allow-duplicates");
  Progress progress(call.err, "read");
  options.progress = progress.Callback();
  const ImportReport report = ImportFiles(call.files, call.operands, options);
  call.out.Write(ImportDetails(report));
  call.out.Line(ImportSummary(report, options.dryRun));
  // Refused contacts and none imported: nothing that was asked for was done.
  return report.imported == 0 && !report.refused.empty() ? 1 : 0;
}

}  // namespace tolvane
