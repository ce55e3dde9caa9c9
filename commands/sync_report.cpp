#include "commands/sync_report.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include "commands/sync_window.h"
#include "sync/sync_setup.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 505, 281},
    {ControlType::Label, "Summary", 16, 16, 489, 34, "", kTextFont},
    {ControlType::ReadOnlyMemo, "Details", 16, 56, 489, 225, "", kTextFont},
    {ControlType::Button, "SpeedButton1", 188, 300, 145, 41, "Ok", kButtonFont, Glyph::Ok},
};

}  // namespace

SyncReportWindow::SyncReportWindow(QWidget* owner, const SyncReport& report)
    : ModalForm(owner, {"sync4", "Sync", 521, 349, {Face::SansSerif, 11}}, kControls) {
  auto* summary = Control<QLabel>(this, "Summary");
  summary->setWordWrap(true);
  summary->setText(QStringLiteral("Synced: %1.").arg(QString::fromStdString(SyncCounts(report))));
  summary->setAccessibleName(summary->text());
  QStringList lines;
  for (const std::string& line : SyncReportLines(report)) lines << QString::fromStdString(line);
  auto* details = Control<QPlainTextEdit>(this, "Details");
  details->setPlainText(lines.join(u'\n'));
  details->setLineWrapMode(QPlainTextEdit::NoWrap);  // one contact a line, however long
  details->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  details->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  details->setAccessibleName(QStringLiteral("Sync report"));
  OnClick("SpeedButton1", &SyncReportWindow::SpeedButton1Click);
}

void SyncReportWindow::SpeedButton1Click() { accept(); }

void SyncReportWindow::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(this, event)) ModalForm::keyPressEvent(event);
}

}  // namespace tolvane
