#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "commands/ansi_text.h"
#include "commands/entry_dialogs.h"
#include "commands/message_box.h"
#include "contacts/storable.h"

namespace tolvane {
namespace {

// The names of the controls that hold a record of `kind`: its fields in file order, the notes.
std::vector<const char*> FieldNames(RecordKind kind) {
  const auto fields = Kind(kind).fields;
  std::vector<const char*> names(fields.begin(), fields.end());
  names.push_back(kNotesName);
  return names;
}

// `controls`, once its edits are known to come in the order of `kind`'s fields: that order is
// the tab order, and the record's.
std::span<const ControlSpec> InKindOrder(RecordKind kind, std::span<const ControlSpec> controls) {
  std::vector<std::string_view> edits;
  for (const ControlSpec& spec : controls)
    if (spec.type == ControlType::Edit || spec.type == ControlType::Memo) edits.emplace_back(spec.name);
  const std::vector<const char*> fields = FieldNames(kind);
  if (!std::equal(edits.begin(), edits.end(), fields.begin(), fields.end(),
                  [](std::string_view a, std::string_view b) { return a == b; }))
    throw std::logic_error("an entry dialog's fields are not those of its kind, in their order");
  return controls;
}

QString WhyNot(Unstorable why) {
  switch (why) {
    case Unstorable::LineBreak: return QStringLiteral("it holds a line break");
    case Unstorable::EndOfFileMark:
      return QStringLiteral("it holds the character 0x1A, which marks the end of the contact file");
    case Unstorable::MarkerStart:
      return QStringLiteral("it has a line beginning with \"!\u00FF\", which marks the start of a "
                            "record in the contact file");
  }
  return {};
}

}  // namespace

EntryDialog::EntryDialog(QWidget* owner, RecordKind kind, const FormSpec& form,
                         std::span<const ControlSpec> controls)
    : ModalForm(owner, form, InKindOrder(kind, controls)), kind_(kind) {
  OnClick("SpeedButton1", &EntryDialog::SpeedButton1Click);
  OnClick("SpeedButton2", &EntryDialog::SpeedButton2Click);
  Control<QPlainTextEdit>(this, kNotesName)->installEventFilter(this);
}

bool EntryDialog::eventFilter(QObject* watched, QEvent* event) {
  // Shift+Enter starts a new line of the notes as Enter does; left to the memo it would break
  // the line only on the screen, which the file cannot show.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ShiftModifier)) {
      static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\n"));
      return true;
    }
  }
  return ModalForm::eventFilter(watched, event);
}

void EntryDialog::SetRecord(const Record& record) {
  const auto fields = Kind(kind_).fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    Control<QLineEdit>(this, fields[i])->setText(FromAnsi(record.fields.at(i)));
  Control<QPlainTextEdit>(this, kNotesName)->setPlainText(NotesToMemo(record.notes));
  Control<QLineEdit>(this, fields[0])->selectAll();  // the field that has the focus first
}

void EntryDialog::SpeedButton1Click() {
  if (Collect()) accept();
}

void EntryDialog::SpeedButton2Click() { reject(); }

bool EntryDialog::Collect() {
  Record record{kind_, {}, {}};
  const std::vector<const char*> names = FieldNames(kind_);
  for (const char* name : names) {
    const bool isNotes = name == names.back();
    qsizetype bad = 0;
    QString text;
    std::optional<std::string> bytes;
    if (isNotes) {
      text = Control<QPlainTextEdit>(this, name)->document()->toRawText();
      bytes = MemoToNotes(text, &bad);
    } else {
      text = Control<QLineEdit>(this, name)->text();
      bytes = ToAnsi(text, &bad);
    }
    if (!bytes) {
      Refuse(name, QStringLiteral("it holds the character \"%1\", which the contact file's "
                                         "character set (Windows-1252) does not have")
                              .arg(text.mid(bad, text[bad].isHighSurrogate() ? 2 : 1)));
      return false;
    }
    (isNotes ? record.notes : record.fields.emplace_back()) = std::move(*bytes);
  }
  if (const auto problem = CheckStorable(record)) {
    Refuse(names.at(problem->field), WhyNot(problem->why));
    return false;
  }
  record_ = std::move(record);
  return true;
}

void EntryDialog::Refuse(const char* name, const QString& what) {
  auto* control = Control<QWidget>(this, name);
  // The field's label, as a screen reader names the field.
  ShowMessageBox(this, QMessageBox::Warning,
                 QStringLiteral("The text of \"%1\" cannot be stored: %2.").arg(control->accessibleName(), what));
  control->setFocus();
}

}  // namespace tolvane
