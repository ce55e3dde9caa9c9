#pragma once
// The window that tells what an import did: how many contacts were imported, and each one
// that was changed, skipped, refused or imported without a part, with its file and line.

#include <QDialog>

#include "exchange/import.h"

namespace tolvane {

class ImportReportWindow : public QDialog {
  Q_OBJECT
 public:
  ImportReportWindow(QWidget* owner, const ImportReport& report);
  // The report as the window shows it, one line each (the command line prints the same).
  static QString Text(const ImportReport& report);
};

}  // namespace tolvane
