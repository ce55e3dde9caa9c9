#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <vector>

#include "commands/ansi_text.h"
#include "commands/entry_dialogs.h"
#include "contacts/storable.h"

namespace tolvane {
namespace {

constexpr FontSpec kLabelFont{Face::SansSerif, 16};
constexpr FontSpec kButtonFont{Face::SansSerif, 19};

bool IsNotes(const FieldSpec& field) { return std::string_view(field.field) == "notes1"; }

std::vector<ControlSpec> ControlsOf(const EntryLayout& layout) {
  std::vector<ControlSpec> controls;
  controls.push_back({ControlType::Bevel, "Bevel1", 8, 8, 593, layout.bevelHeight});
  for (const FieldSpec& f : layout.fields) {
    if (f.labelName)
      controls.push_back({ControlType::Label, f.labelName, f.labelLeft, f.labelTop, 0, 20, f.label, kLabelFont});
    controls.push_back({IsNotes(f) ? ControlType::Memo : ControlType::Edit, f.field, f.left, f.top,
                        f.width, f.height});
  }
  controls.push_back({ControlType::Button, "SpeedButton1", 96, layout.buttonsTop, 145, 41, "Ok",
                      kButtonFont, Glyph::Ok});
  controls.push_back({ControlType::Button, "SpeedButton2", 368, layout.buttonsTop, 145, 41,
                      "Cancel", kButtonFont, Glyph::Cancel});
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

EntryDialog::EntryDialog(QWidget* owner, RecordKind kind, const EntryLayout& layout)
    : ModalForm(owner, layout.form, ControlsOf(layout)), kind_(kind), fields_(layout.fields) {
  OnClick("SpeedButton1", &EntryDialog::SpeedButton1Click);
  OnClick("SpeedButton2", &EntryDialog::SpeedButton2Click);
  Control<QPlainTextEdit>(this, "notes1")->installEventFilter(this);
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
  std::size_t i = 0;
  for (const FieldSpec& f : fields_) {
    if (IsNotes(f))
      Control<QPlainTextEdit>(this, f.field)->setPlainText(NotesToMemo(record.notes));
    else
      Control<QLineEdit>(this, f.field)->setText(FromAnsi(record.fields.at(i++)));
  }
}

void EntryDialog::SpeedButton1Click() {
  if (Collect()) accept();
}

void EntryDialog::SpeedButton2Click() { reject(); }

bool EntryDialog::Collect() {
  Record record{kind_, {}, {}};
  for (const FieldSpec& f : fields_) {
    qsizetype bad = 0;
    QString text;
    std::optional<std::string> bytes;
    if (IsNotes(f)) {
      text = Control<QPlainTextEdit>(this, f.field)->document()->toRawText();
      bytes = MemoToNotes(text, &bad);
    } else {
      text = Control<QLineEdit>(this, f.field)->text();
      bytes = ToAnsi(text, &bad);
    }
    if (!bytes) {
      Refuse(f, QStringLiteral("it holds the character \"%1\", which the contact file's character "
                               "set (Windows-1252) does not have")
                    .arg(text.mid(bad, text[bad].isHighSurrogate() ? 2 : 1)));
      return false;
    }
    (IsNotes(f) ? record.notes : record.fields.emplace_back()) = std::move(*bytes);
  }
  if (const auto problem = CheckStorable(record)) {
    Refuse(fields_[problem->field], WhyNot(problem->why));
    return false;
  }
  record_ = std::move(record);
  return true;
}

void EntryDialog::Refuse(const FieldSpec& field, const QString& what) {
  QMessageBox::warning(this, QStringLiteral("Tolvane"),
                       QStringLiteral("The text of \"%1\" cannot be stored: %2.")
                           .arg(QString::fromLatin1(field.label), what));
  Control<QWidget>(this, field.field)->setFocus();
}

}  // namespace tolvane
