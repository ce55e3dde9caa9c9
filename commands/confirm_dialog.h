#pragma once
// The confirmation asked before a record is deleted: Yes accepts, No or the title bar cancels.

#include "commands/modal_form.h"

namespace tolvane {

class Tconfirm2 : public ModalForm {
  Q_OBJECT
 public:
  explicit Tconfirm2(QWidget* owner);

 public slots:
  void SpeedButton1Click();  // Yes
  void SpeedButton2Click();  // No
};

}  // namespace tolvane
