#include "commands/modal_form.h"

#include <QKeyEvent>
#include <QShortcut>

namespace tolvane {
namespace {

// The button that gives QDialog::Accepted: the one with the Ok glyph.
QAbstractButton* OkOf(const QWidget* form, std::span<const ControlSpec> controls) {
  for (const ControlSpec& spec : controls) {
    if (spec.type == ControlType::Button && spec.glyph == Glyph::Ok)
      return Control<QAbstractButton>(form, spec.name);
  }
  return nullptr;
}

}  // namespace

void AddDialogKeys(QDialog* dialog, QAbstractButton* ok) {
  if (ok) {
    auto* accept = new QShortcut(dialog);
    accept->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    QObject::connect(accept, &QShortcut::activated, ok, &QAbstractButton::click);
  }
  auto* close = new QShortcut(dialog);
  close->setKeys({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::ALT | Qt::Key_F4)});
  QObject::connect(close, &QShortcut::activated, dialog, &QWidget::close);
}

ModalForm::ModalForm(QWidget* owner, const FormSpec& spec, std::span<const ControlSpec> controls)
    : QDialog(owner) {
  SetUpForm(this, spec);
  BuildControls(this, controls);
  setModal(true);
  AddDialogKeys(this, OkOf(this, controls));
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
