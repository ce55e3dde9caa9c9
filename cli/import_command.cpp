// import [--dry-run] [--transliterate] [--allow-duplicates] FILE...: the report on stdout; exit
// status 1 when any contact was refused or could not be read.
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
  call.out.Write(ImportDetails(report, true));
  call.out.Line(ImportSummary(report, options.dryRun));
  // A contact left behind is work not done, even when the others were appended: a script
  // must not take the file for imported. Duplicates skipped are there already.
  return report.refused.empty() ? 0 : 1;
}

}  // namespace tolvane
