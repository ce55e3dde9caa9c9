// The entry dialogs refuse, on Ok, text that the contact file cannot store: a line break in
// a field, the end-of-file mark 0x1A, a field or notes line that would read as a marker
// line, a character outside Windows-1252. The dialog stays open, a message box names the
// field by its label, the focus goes back to the field, and once the text is mended Ok
// closes the dialog. Text that only comes close is accepted as it is.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "commands/entry_dialogs.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using testing::BoxSeen;
using testing::PrintTo;
using testing::ReadBox;

// Puts `text` into the field or memo named `field` of `dialog`, as typing or pasting would.
void Fill(QWidget* dialog, const char* field, const QString& text) {
  if (auto* memo = dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(field))) memo->setPlainText(text);
  else Control<QLineEdit>(dialog, field)->setText(text);
}

void ClickOk(QWidget* dialog) { Control<QPushButton>(dialog, "SpeedButton1")->click(); }

// Clicks Ok once the script's step has returned. A refusal opens its message box inside the
// click, and the script's timer, still busy with the step, could not answer it.
void ClickOkLater(QWidget* dialog) {
  QTimer::singleShot(0, dialog, [dialog] { ClickOk(dialog); });
}

struct Refusal {
  const char* name;
  RecordKind kind;
  const char* field;
  QString text;
  const char* label;  // the field's label, which the message names
  QString what;       // what the message says cannot be stored
};

constexpr RecordKind Person = RecordKind::Person, Company = RecordKind::Company, Site = RecordKind::Site;
const char* const kNotesLabel = "Description/Comments/Notes:";

const Refusal kRefusals[] = {
    {"LineBreakInLastName", Person, "lastname1", "Smith\nJones", "Last Name:", "line break"},
    {"CarriageReturnInCity", Person, "city1", "K\u00F6\rln", "City:", "line break"},
    {"LineBreakInSecondNickName", Person, "nick2", "Bo\n", "Nick name 2", "line break"},
    {"EndMarkInFirstName", Person, "firstname1", "Jo\x1A", "First Name:", "0x1A"},
    {"EndMarkInNotes", Site, "notes1", "a\nb\x1A", kNotesLabel, "0x1A"},
    {"MarkerStartInCompanyName", Company, "Name1", "!\u00FF" "2", "Name:", "\"!\u00FF\""},
    {"MarkerStartInSiteName", Site, "Name1", "!\u00FF", "Name/Title:", "\"!\u00FF\""},
    {"MarkerStartInFirstNotesLine", Company, "notes1", "!\u00FF" "3 notes", kNotesLabel, "\"!\u00FF\""},
    {"MarkerStartInLaterNotesLine", Person, "notes1", "first\n\n!\u00FF" "1", kNotesLabel, "\"!\u00FF\""},
    {"OutsideCodePageInSiteAddress", Site, "Address1", "docs/\u0100", "Address:", "\"\u0100\""},
    {"OutsideCodePageInWebSite", Person, "ws1", "example.org/\u0416", "Web Site:", "\"\u0416\""},
    {"LineSeparatorInEMail", Company, "email1", "a\u2028" "b", "E-Mail Address:", "\"\u2028\""},
    {"EmojiInNotes", Person, "notes1", "ok\nsmile \U0001F600", kNotesLabel, "\"\U0001F600\""},
};

// A case's empty entry dialog, with a watchdog that closes a message box nothing answers.
template <typename Case>
class EntryDialogTest : public ::testing::TestWithParam<Case> {
 protected:
  testing::ModalWatchdog watchdog_;
  const std::unique_ptr<EntryDialog> dialog = MakeEntryDialog(this->GetParam().kind, nullptr);
};

using EntryRefusal = EntryDialogTest<Refusal>;

TEST_P(EntryRefusal, KeepsTheDialogOpenAndNamesTheField) {
  const Refusal& c = GetParam();
  BoxSeen box;
  bool openAfterBox = false;
  QString focusAfterBox;
  testing::ModalScript script;
  script
      .Then([&](QWidget* w) {
        Fill(w, c.field, c.text);
        ClickOkLater(w);
      })
      .Then(ReadBox(&box))
      .Then([&](QWidget* w) {
        openAfterBox = w == dialog.get() && w->isVisible();
        focusAfterBox = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        Fill(w, c.field, "mended");
        ClickOk(w);
      });
  const int result = dialog->exec();
  EXPECT_EQ(script.pending(), 0u);
  ASSERT_TRUE(box.shown) << "no message box";
  EXPECT_EQ(box.title, "Tolvane");
  EXPECT_EQ(box.buttons, 1);
  EXPECT_TRUE(box.text.contains(QString("\"%1\"").arg(c.label))) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(c.what)) << box.text.toStdString();
  EXPECT_TRUE(openAfterBox);
  EXPECT_EQ(focusAfterBox, c.field);
  // The mended text is taken; nothing else was typed.
  EXPECT_EQ(result, QDialog::Accepted);
  const Record& record = dialog->record();
  const bool inNotes = std::string_view(c.field) == "notes1";
  EXPECT_EQ(record.notes, inNotes ? "mended" : "");
  EXPECT_EQ(std::count(record.fields.begin(), record.fields.end(), "mended"), inNotes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(, EntryRefusal, ::testing::ValuesIn(kRefusals), testing::ByName());

struct Accepted {
  const char* name;
  RecordKind kind;
  const char* field;
  QString text;
  std::string stored;  // the field's bytes, or the notes text
};

const Accepted kAccepted[] = {
    {"ExclamationMarkAlone", Person, "lastname1", "!", "!"},
    {"ExclamationMarkThenOther", Company, "Name1", "!\u00FE", "!\xFE"},
    {"MarkerHalvesReversed", Site, "Name1", "\u00FF!", "\xFF!"},
    {"MarkerNotAtTheStart", Person, "email1", " !\u00FF", " !\xFF"},
    {"EuroAndUndefinedByte", Company, "city1", "\u20AC\u0081", "\x80\x81"},
    {"MarkerNotAtANotesLineStart", Site, "notes1", "a!\u00FF\nb", "a!\xFF\r\nb"},
    {"SoftLineBreakInNotes", Person, "notes1", "a\u2028" "b", "a\nb"},
};

using EntryAccepted = EntryDialogTest<Accepted>;

TEST_P(EntryAccepted, ClosesWithOkAndKeepsTheBytes) {
  const Accepted& c = GetParam();
  testing::ModalScript script;
  script.Then([&](QWidget* w) {
    Fill(w, c.field, c.text);
    ClickOk(w);
  });
  EXPECT_EQ(dialog->exec(), QDialog::Accepted);
  EXPECT_EQ(script.seen(), QStringList{dialog->objectName()});  // no message box came up
  const Record& record = dialog->record();
  if (std::string_view(c.field) == "notes1") {
    EXPECT_EQ(record.notes, c.stored);
  } else {
    EXPECT_EQ(record.notes, "");
    EXPECT_EQ(std::count(record.fields.begin(), record.fields.end(), c.stored), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(, EntryAccepted, ::testing::ValuesIn(kAccepted), testing::ByName());

// Through the Add command: a refused Ok writes nothing, and Cancel afterwards leaves the
// contact file and the list as they were.
class AddRefused : public testing::FormTest {};

TEST_F(AddRefused, WritesNothing) {
  const std::string file = testing::RecordBytes(testing::ManualsSite());
  Open(file);
  BoxSeen box;
  Answer()
      .Click("SpeedButton1")  // "Add a Person"
      .Then([](QWidget* w) {
        Fill(w, "lastname1", "Smith\nJones");
        ClickOkLater(w);
      })
      .Then(ReadBox(&box))
      .Click("SpeedButton2");
  form->SpeedButton1Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), (QStringList{"addwhat", "add", "", "add"}));
  EXPECT_TRUE(box.text.contains("\"Last Name:\"")) << box.text.toStdString();
  EXPECT_EQ(dir.Read("info.dat"), file);
  EXPECT_EQ(Rows(), QStringList{"Manuals"});
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// Shift+Enter in the notes makes a line of its own, as Enter does, and not a break that only
// the screen would show.
TEST(NotesShiftEnter, StartsANewLineOfTheNotes) {
  Tadd3 dialog(nullptr);
  dialog.show();
  auto* memo = dialog.findChild<QPlainTextEdit*>("notes1");
  memo->setFocus();
  memo->insertPlainText("first");
  QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r");
  QApplication::sendEvent(memo, &shiftEnter);
  memo->insertPlainText("second");
  dialog.SpeedButton1Click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.record().notes, "first\r\nsecond");
}

}  // namespace
}  // namespace tolvane
