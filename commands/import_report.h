#pragma once
// The window that tells what an import did: how many contacts were imported, and each one
// that was changed, skipped, refused or imported without a part, with its file and line. When
// contacts were refused for their letters, it offers to import them in Latin letters.

#include <QDialog>

#include "exchange/import.h"

namespace tolvane {

class ImportReportWindow : public QDialog {
  Q_OBJECT
 public:
  // What exec() gives when the user chose to import the contacts refused for their letters.
  static constexpr int kImportInLatin = 2;

  ImportReportWindow(QWidget* owner, const ImportReport& report);
  // The report as the window shows it, one line each (the command line prints the same, with
  // the option that writes Latin letters).
  static QString Text(const ImportReport& report);
};

}  // namespace tolvane
