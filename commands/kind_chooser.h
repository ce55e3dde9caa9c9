#pragma once
// "Add What?": asks which kind of record to add. It has no Cancel button; closing it from
// the title bar cancels.

#include "commands/modal_form.h"
#include "contacts/record_kind.h"

namespace tolvane {

class Taddwhat : public ModalForm {
  Q_OBJECT
 public:
  explicit Taddwhat(QWidget* owner);
  // The kind of the option selected when Ok was clicked.
  RecordKind chosenKind() const { return chosen_; }

 public slots:
  void SpeedButton1Click();  // Ok

 private:
  RecordKind chosen_ = RecordKind::Person;
};

}  // namespace tolvane
