#pragma once
// The entry dialogs in which the user types one record: Tadd for a Person, Tadd2 for a
// Company, Tadd3 for a Site. Add shows them empty, Edit filled from the record. A dialog only
// collects text; on Ok it refuses, with a message, text that the contact file cannot store.

#include <memory>

#include "commands/modal_form.h"
#include "contacts/record_kind.h"

namespace tolvane {

// Where one field goes: its edit (or memo) and the label in front of it.
struct FieldSpec {
  const char* field;  // the record field, also the control's object name
  int left, top, width, height;
  const char* label;      // the field's label text, also used in messages
  const char* labelName;  // nullptr when the field shares the label of the one before it
  int labelLeft, labelTop;
};

struct EntryLayout {
  FormSpec form;
  int bevelHeight;
  int buttonsTop;
  std::span<const FieldSpec> fields;  // in file order, the notes last
};

class EntryDialog : public ModalForm {
  Q_OBJECT
 public:
  RecordKind kind() const { return kind_; }
  // Fills every field and the notes memo from `record`.
  void SetRecord(const Record& record);
  // What the dialog held when Ok closed it.
  const Record& record() const { return record_; }

 public slots:
  void SpeedButton1Click();  // Ok
  void SpeedButton2Click();  // Cancel

 protected:
  EntryDialog(QWidget* owner, RecordKind kind, const EntryLayout& layout);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Collect();
  void Refuse(const FieldSpec& field, const QString& what);

  RecordKind kind_;
  std::span<const FieldSpec> fields_;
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

}  // namespace tolvane
