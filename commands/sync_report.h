#pragma once
// The window that tells what a sync did: how many contacts were sent, received and deleted on
// each side, the conflicts and the refusals, and each one by name (as the command line says).

#include "commands/modal_form.h"
#include "sync/sync.h"

namespace tolvane {

class SyncReportWindow : public ModalForm {
  Q_OBJECT
 public:
  SyncReportWindow(QWidget* owner, const SyncReport& report);

 public slots:
  void SpeedButton1Click();  // Ok

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tolvane
