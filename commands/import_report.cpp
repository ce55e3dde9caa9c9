#include "commands/import_report.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/fonts.h"
#include "commands/modal_form.h"
#include "exchange/import_summary.h"

namespace tolvane {

QString ImportReportWindow::Text(const ImportReport& report) {
  return QString::fromStdString(ImportDetails(report));
}

ImportReportWindow::ImportReportWindow(QWidget* owner, const ImportReport& report) : QDialog(owner) {
  setObjectName(QStringLiteral("ImportReport"));
  setWindowTitle(QStringLiteral("Import"));
  setFont(MakeFont({}));
  auto* layout = new QVBoxLayout(this);
  auto* summary = new QLabel(QString::fromStdString(ImportSummary(report)), this);
  summary->setObjectName(QStringLiteral("Summary"));
  summary->setWordWrap(true);
  layout->addWidget(summary);
  auto* details = new QPlainTextEdit(Text(report), this);
  details->setObjectName(QStringLiteral("Details"));
  details->setReadOnly(true);
  details->setLineWrapMode(QPlainTextEdit::NoWrap);
  details->setAccessibleName(QStringLiteral("Import report"));
  details->setVisible(!details->toPlainText().isEmpty());
  layout->addWidget(details);
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("Ok"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  AddDialogKeys(this, ok);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(520, details->isVisible() ? 320 : 120);
}

}  // namespace tolvane
