#include "commands/modal_form.h"

#include <QKeyEvent>

namespace tolvane {

ModalForm::ModalForm(QWidget* owner, const FormSpec& spec, std::span<const ControlSpec> controls)
    : QDialog(owner) {
  SetUpForm(this, spec);
  BuildControls(this, controls);
  setModal(true);
}

void ModalForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // only the buttons and the title bar close the window
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ModalForm::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  QDialog::showEvent(event);
}

}  // namespace tolvane
