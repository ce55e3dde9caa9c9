#pragma once
// The base of every dialog and window that a command shows: a fixed frame, centred on the
// screen, shown modally. Its Ok (or Yes) button gives QDialog::Accepted; its Cancel (or No)
// button and closing it from the title bar give QDialog::Rejected. Enter and Escape close
// nothing; Ctrl+Enter clicks Ok, and Ctrl+W or Alt+F4 close it as the title bar does.

#include <QDialog>
#include <QPushButton>

#include "commands/form_layout.h"

namespace tolvane {

// Ctrl+Enter (Ctrl+Return) clicks `ok`, when there is one; Ctrl+W and Alt+F4 close `dialog` as
// its title-bar close box does.
void AddDialogKeys(QDialog* dialog, QAbstractButton* ok);

class ModalForm : public QDialog {
  Q_OBJECT
 public:
  ModalForm(QWidget* owner, const FormSpec& spec, std::span<const ControlSpec> controls);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Connects the clicks of the button `name` to `slot`.
  template <typename Form>
  void OnClick(const char* name, void (Form::*slot)()) {
    connect(Control<QPushButton>(this, name), &QPushButton::clicked, static_cast<Form*>(this), slot);
  }
};

}  // namespace tolvane
