#pragma once
// The entry dialogs in which the user types one record: Tadd for a Person, Tadd2 for a
// Company, Tadd3 for a Site. Add shows them empty, Edit filled from the record. A dialog only
// collects text; on Ok it refuses, with a message, text that the contact file cannot store.

#include <memory>

#include "commands/modal_form.h"
#include "contacts/record_kind.h"

namespace tolvane {

class EntryDialog : public ModalForm {
  Q_OBJECT
 public:
  RecordKind kind() const { return kind_; }
  // Fills every field and the notes memo from `record`; the first field's text is selected, as
  // Tab selects that of a field it enters.
  void SetRecord(const Record& record);
  // What the dialog held when Ok closed it.
  const Record& record() const { return record_; }

 public slots:
  void SpeedButton1Click();  // Ok
  void SpeedButton2Click();  // Cancel

 protected:
  // `controls` is the whole window: among its controls an edit for each of the kind's fields,
  // in the kind's order, then the notes memo; other orders are refused with std::logic_error.
  EntryDialog(QWidget* owner, RecordKind kind, const FormSpec& form,
              std::span<const ControlSpec> controls);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Collect();
  // Tells why the text of the control `name` cannot be stored, and gives it the focus.
  void Refuse(const char* name, const QString& what);

  RecordKind kind_;
  Record record_;
};

class Tadd : public EntryDialog {
  Q_OBJECT
 public:
  explicit Tadd(QWidget* owner);
};

class Tadd2 : public EntryDialog {
  Q_OBJECT
 public:
  explicit Tadd2(QWidget* owner);
};

class Tadd3 : public EntryDialog {
  Q_OBJECT
 public:
  explicit Tadd3(QWidget* owner);
};

// The empty entry dialog of `kind`, owned by `owner`.
std::unique_ptr<EntryDialog> MakeEntryDialog(RecordKind kind, QWidget* owner);

// The controls of the entry dialog of `kind`, as it is made.
std::span<const ControlSpec> EntryLayout(RecordKind kind);
// The labels' texts that only the entry dialogs show, each once; every other label's text is
// one of caption::kAll (text/captions.h).
std::span<const char* const> EntryOnlyCaptions();

}  // namespace tolvane
