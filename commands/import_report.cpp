#include "commands/import_report.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "commands/fonts.h"
#include "commands/modal_form.h"
#include "exchange/import_summary.h"

namespace tolvane {

QString ImportReportWindow::Text(const ImportReport& report) {
  return QString::fromStdString(ImportDetails(report, false));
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
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  if (report.RefusedForLetters()) {
    auto* latin = new QPushButton(QStringLiteral("Import them in Latin letters"), this);
    latin->setObjectName(QStringLiteral("ImportInLatin"));
    connect(latin, &QPushButton::clicked, this, [this] { done(kImportInLatin); });
    buttons->addWidget(latin);
  }
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  resize(520, details->isVisible() ? 320 : 120);
}

}  // namespace tolvane
