#pragma once
// The About box: the product line, the author credit and how to reach the maker.

#include "commands/modal_form.h"

namespace tolvane {

class Tabout1 : public ModalForm {
  Q_OBJECT
 public:
  explicit Tabout1(QWidget* owner);

 public slots:
  void SpeedButton1Click();  // Ok
};

}  // namespace tolvane
