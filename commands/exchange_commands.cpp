#include "commands/exchange_commands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "commands/ansi_text.h"
#include "commands/commands.h"
#include "commands/import_report.h"
#include "exchange/export.h"
#include "exchange/import.h"

namespace tolvane {
namespace {

const QString kImportFilter = QStringLiteral("Contacts (*.vcf *.vcard *.csv *.ldif *.ldi);;All files (*)");

ExportFormat FormatOf(const QString& filter) {
  for (const ExportFormatInfo& f : kExportFormats)
    if (filter == QLatin1String(f.filter)) return f.format;
  return kExportFormats[0].format;
}

}  // namespace

QStringList ExportFilters() {
  QStringList filters;
  for (const ExportFormatInfo& f : kExportFormats) filters << QLatin1String(f.filter);
  return filters;
}

void ImportFilesCommand(const CommandContext& c, const QStringList& paths) {
  std::vector<std::string> names;
  for (const QString& p : paths) names.push_back(p.toStdString());
  ImportOptions options;
  options.keepAppended = c.history != nullptr;
  ImportReport report = ImportFiles(c.files, names, options, &c.index);
  if (!report.appended.empty()) {
    const std::size_t count = c.index.LabelCount();
    // The menu names the file, or the first of several, in the bytes the list's labels are.
    Remember(c, {ChangeKind::Import, ToAnsi(QFileInfo(paths.front()).fileName()).value_or(""), {},
                 std::move(report.appended), count - report.imported, count});
  }
  ImportReportWindow window(c.owner, report);
  window.exec();
}

void ImportCommand(const CommandContext& c) {
  const QStringList paths =
      QFileDialog::getOpenFileNames(c.owner, QStringLiteral("Import"), QString(), kImportFilter);
  if (!paths.isEmpty()) ImportFilesCommand(c, paths);
}

void ExportFileCommand(const CommandContext& c, const QString& path, const QString& filter) {
  ExportOptions options;
  options.format = FormatOf(filter);
  ExportToFile(c.files, options, path.toStdString());
}

void ExportCommand(const CommandContext& c) {
  QString filter = ExportFilters().front();
  const QString path = QFileDialog::getSaveFileName(c.owner, QStringLiteral("Export"), QString(),
                                                    ExportFilters().join(QStringLiteral(";;")), &filter);
  if (!path.isEmpty()) ExportFileCommand(c, path, filter);
}

}  // namespace tolvane
