#include "commands/exchange_commands.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <optional>

#include "commands/ansi_text.h"
#include "commands/commands.h"
#include "commands/import_report.h"
#include "commands/message_box.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "text/grouped_number.h"

namespace tolvane {
namespace {

const QString kImportFilter = QStringLiteral("Contacts (*.vcf *.vcard *.csv *.ldif *.ldi);;All files (*)");

// The format that `filter` (one of ExportFilters) names.
const ExportFormatInfo& FormatOf(const QString& filter) {
  for (const ExportFormatInfo& f : kExportFormats)
    if (filter == QLatin1String(f.filter)) return f;
  return kExportFormats[0];
}

// The ending of a file of the format that `filter` names.
QString ExtensionOf(const QString& filter) { return QLatin1String(FormatOf(filter).extension); }

// Qt's own file dialog, which changes the ending of the name typed when the format changes: a
// name typed without one takes the chosen format's when the dialog is accepted, before it asks
// whether to replace the file of that name.
class ExportFileDialog : public QFileDialog {
 public:
  explicit ExportFileDialog(QWidget* owner) : QFileDialog(owner, QStringLiteral("Export")) {}
  void accept() override {
    setDefaultSuffix(ExtensionOf(selectedNameFilter()));
    QFileDialog::accept();
  }
};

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
  for (;;) {
    ImportReport report = ImportFiles(c.files, names, options, &c.index);
    if (!report.appended.empty()) {
      const std::size_t count = c.index.LabelCount();
      // The menu names the file, or the first of several, in the bytes the list's labels are.
      Remember(c, {ChangeKind::Import, ToAnsi(QFileInfo(paths.front()).fileName()).value_or(""), {},
                   std::move(report.appended), count - report.imported, count});
    }
    ImportReportWindow window(c.owner, report);
    if (window.exec() != ImportReportWindow::kImportInLatin) return;
    // The same files again, for the contacts refused for their letters alone, as
    // `import --transliterate` writes them.
    options.transliterate = options.onlyInLatin = true;
  }
}

void ImportCommand(const CommandContext& c) {
  const QStringList paths =
      QFileDialog::getOpenFileNames(c.owner, QStringLiteral("Import"), QString(), kImportFilter);
  if (!paths.isEmpty()) ImportFilesCommand(c, paths);
}

void ExportEntries(QWidget* owner, ContactFiles& files, const ContactText* text, const ContactIndex& index,
                   const ChosenEntries& entries) {
  ExportFileDialog dialog(owner);
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // a platform's own dialog takes no Entries box
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(ExportFilters());
  QComboBox* choice = MakeEntriesBox(&dialog, entries);
  choice->setObjectName(QStringLiteral("ExportEntries"));
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    auto* label = new QLabel(QStringLiteral("Entries:"), &dialog);
    label->setBuddy(choice);
    grid->addWidget(label, row, 0);
    grid->addWidget(choice, row, 1);
  }
  dialog.selectFile(QStringLiteral("contacts.") + ExtensionOf(ExportFilters().front()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;

  const QString path = dialog.selectedFiles().front();
  const ExportFormat format = FormatOf(dialog.selectedNameFilter()).format;
  const int chosen = choice->currentIndex();
  std::size_t written = 0;
  if (chosen == kAll) {
    ExportOptions options;
    options.format = format;
    written = ExportToFile(files, options, path.toStdString());
  } else {
    // The records by their ordinals, which the list's were loaded for: a file changed since
    // raises IndexMismatch here.
    std::optional<ContactText> read;
    if (!text) text = &read.emplace(files);
    const std::vector<char> marks = ChosenRecords(entries, chosen, index.LabelCount());
    written = ExportChosenToFile(files, format, text->bytes(),
                                 [&](std::size_t k) { return k < marks.size() && marks[k]; }, path.toStdString());
  }
  ShowMessageBox(owner, QMessageBox::Information,
                 QStringLiteral("Exported %1 %2 to %3")
                     .arg(QString::fromStdString(GroupedNumber(written)),
                          written == 1 ? QStringLiteral("contact") : QStringLiteral("contacts"), path));
}

void ExportCommand(const CommandContext& c) {
  ExportEntries(c.owner, c.files, nullptr, c.index, {c.index.FindOrdinal(c.selected), nullptr});
}

}  // namespace tolvane
