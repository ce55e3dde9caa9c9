// The entry dialogs' fields are their kind's fields in the kind's order, which is the tab
// order; a dialog whose table says otherwise is refused where it is built. Edit opens its
// dialog with the first field's text selected, as a field entered by Tab has it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <stdexcept>

#include "commands/entry_dialogs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

// The controls that Tab visits in `window`, from the first one, until it comes back to it.
QStringList TabOrder(QWidget* window) {
  QStringList order;
  QWidget* first = window->focusWidget();
  for (QWidget* w = first; w && order.size() < 40;) {
    order << w->objectName();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    w = window->focusWidget();
    if (w == first) break;
  }
  return order;
}

QStringList KindOrder(RecordKind kind) {
  QStringList names;
  for (const char* field : Kind(kind).fields) names << QString::fromLatin1(field);
  return names << QString::fromLatin1(kNotesName);
}

TEST(EntryFields, TabVisitsTheKindsFieldsInItsOrderThenTheNotes) {
  for (const KindInfo& kind : Kinds()) {
    const auto dialog = MakeEntryDialog(kind.kind, nullptr);
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(TabOrder(dialog.get()), KindOrder(kind.kind)) << kind.digit;
  }
}

// A dialog of `kind` built from `controls`.
class TableDialog : public EntryDialog {
 public:
  TableDialog(RecordKind kind, std::span<const ControlSpec> controls)
      : EntryDialog(nullptr, kind, {"test", "Test", 609, 233, {}}, controls) {}
};

constexpr ControlSpec Edit(const char* name) { return {ControlType::Edit, name, 0, 0, 10, 10}; }
constexpr ControlSpec kNotes{ControlType::Memo, kNotesName, 0, 0, 10, 10};
constexpr ControlSpec kOk{ControlType::Button, "SpeedButton1", 0, 0, 10, 10, "Ok", {}, Glyph::Ok};
constexpr ControlSpec kCancel{ControlType::Button, "SpeedButton2", 0, 0, 10, 10, "Cancel", {}, Glyph::Cancel};

constexpr ControlSpec kSiteInOrder[] = {Edit("Name1"), Edit("Address1"), kNotes, kOk, kCancel};
constexpr ControlSpec kSwapped[] = {Edit("Address1"), Edit("Name1"), kNotes, kOk, kCancel};
constexpr ControlSpec kNotesFirst[] = {kNotes, Edit("Name1"), Edit("Address1"), kOk, kCancel};
constexpr ControlSpec kWithoutNotes[] = {Edit("Name1"), Edit("Address1"), kOk, kCancel};
constexpr ControlSpec kFieldOfAnotherKind[] = {Edit("Name1"), Edit("address1"), kNotes, kOk, kCancel};
constexpr ControlSpec kOneMore[] = {Edit("Name1"), Edit("Address1"), Edit("ws1"), kNotes, kOk, kCancel};

TEST(EntryFields, ATableOutOfItsKindsOrderIsRefusedWhereTheDialogIsBuilt) {
  EXPECT_NO_THROW(TableDialog(RecordKind::Site, kSiteInOrder));
  for (const std::span<const ControlSpec> table :
       {std::span<const ControlSpec>(kSwapped), std::span<const ControlSpec>(kNotesFirst),
        std::span<const ControlSpec>(kWithoutNotes), std::span<const ControlSpec>(kFieldOfAnotherKind),
        std::span<const ControlSpec>(kOneMore)}) {
    EXPECT_THROW(TableDialog(RecordKind::Site, table), std::logic_error) << table.front().name;
  }
  EXPECT_THROW(TableDialog(RecordKind::Company, kSiteInOrder), std::logic_error);
}

// ---- Edit: the first field's text selected ----

struct EditCase {
  const char* name;
  Record record;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const EditCase kRecords[] = {{"Person", SmithPerson()}, {"Company", AcmeCompany()}, {"Site", ManualsSite()}};

class EditOpens : public FormTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditOpens, WithTheFirstFieldsTextSelectedSoThatTypingReplacesIt) {
  const Record& record = GetParam().record;
  Open(RecordBytes(record));
  Select(Rows().at(0));  // the only entry
  QString focused, selected, afterTyping;
  Answer().Then([&](QWidget* w) {
    // The focus arrives when the window is activated, which a busy machine may delay.
    QDeadlineTimer deadline(5000);
    while (!w->focusWidget() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (auto* edit = qobject_cast<QLineEdit*>(w->focusWidget())) {
      focused = edit->objectName();
      selected = edit->selectedText();
      QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
      QApplication::sendEvent(edit, &x);
      afterTyping = edit->text();
    }
    w->close();  // nothing is stored
  });
  form->SpeedButton3Click();
  EXPECT_EQ(focused, QString::fromLatin1(Kind(record.kind).fields[0]));
  EXPECT_EQ(selected, QString::fromLatin1(record.fields[0].c_str()));
  EXPECT_EQ(afterTyping, "X");
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(record));
}

INSTANTIATE_TEST_SUITE_P(, EditOpens, ::testing::ValuesIn(kRecords), ByName());

}  // namespace
}  // namespace tolvane
