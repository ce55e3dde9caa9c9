// Import and Export from the main window: the list's right-click menu and Ctrl+I / Ctrl+E,
// the file dialogs, the report window, and the list showing what was imported.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QKeyEvent>

#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

const std::string kSmith = RecordBytes(SmithPerson());

const char kCards[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEMAIL:jane@example.org\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xD0\x96;;;;\r\nEND:VCARD\r\n";  // Ж: refused

// A step that picks `path` in the file dialog it meets and accepts it (with `filter` chosen).
ModalScript::Step ChooseFile(std::string path, QString filter = {}) {
  return [path, filter](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      ADD_FAILURE() << "not a file dialog: " << w->objectName().toStdString();
      w->close();
      return;
    }
    if (!filter.isEmpty()) dialog->selectNameFilter(filter);
    dialog->selectFile(QString::fromStdString(path));
    // A second dialog over a folder that Qt has already read selects the file in its view but
    // leaves the name field empty; the name is typed there, as a user would.
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); field && field->text().isEmpty())
      field->setText(QString::fromStdString(std::filesystem::path(path).filename().string()));
    // As its Open or Save button does, once this step has returned: a question it asks (whether
    // to replace a file) is then a modal window of its own for the next step.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  };
}

// Ctrl and `key` pressed in the list, as a user would: the window's shortcut takes it.
void PressCtrl(QWidget* list, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QApplication::sendEvent(list, &press);
}

class ExchangeCommands : public FormTest {
 protected:
  // Smith exported through Ctrl+E into the file `name` of the type `filter`: its bytes.
  std::string ExportedAs(const std::string& name, const QString& filter) {
    Open(kSmith);
    ModalScript& script = Answer();
    script.Then(ChooseFile(dir / name, filter));
    PressCtrl(form->indexList(), Qt::Key_E);
    EXPECT_EQ(script.pending(), 0u);
    return dir.Read(name);
  }
};

TEST_F(ExchangeCommands, ImportShowsItsReportAndTheListShowsTheNewEntries) {
  Open(kSmith);
  dir.Write("cards.vcf", kCards);
  QString summary, details;
  ModalScript& script = Answer();
  script.Then(ChooseFile(dir / "cards.vcf"));
  script.Then([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), QStringLiteral("ImportReport"));
    summary = w->findChild<QLabel*>(QStringLiteral("Summary"))->text();
    details = w->findChild<QPlainTextEdit*>(QStringLiteral("Details"))->toPlainText();
    ClickButton(w, "Ok");
  });
  PressCtrl(form->indexList(), Qt::Key_I);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(summary, QStringLiteral("1 contact imported, 1 refused."));
  EXPECT_TRUE(details.startsWith(QStringLiteral("refused: cards.vcf, line 6: \u0416: it holds"))) << details.toStdString();
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Smith, John  (Jo)"}));
  EXPECT_TRUE(dir.Read("info.dat").starts_with(kSmith));
}

TEST_F(ExchangeCommands, AnImportIsUndoneAndRedoneWhole) {
  Open(kSmith);
  dir.Write("cards.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Rick;;;\r\nEND:VCARD\r\n");
  Answer().Then(ChooseFile(dir / "cards.vcf")).Then(Press("Ok"));
  form->ImportClick();
  const std::string imported = dir.Read("info.dat");
  ASSERT_EQ(Rows(), (QStringList{"Doe, Jane", "Roe, Rick", "Smith, John  (Jo)"}));
  QAction* undo = nullptr;
  for (QAction* action : form->actions())
    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z)) undo = action;
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->text(), "Undo Import of cards.vcf");
  form->UndoClick();
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(dir.Read("info.bak"), imported);
  EXPECT_EQ(Rows(), QStringList{"Smith, John  (Jo)"});
  form->RedoClick();
  EXPECT_EQ(dir.Read("info.dat"), imported);
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Roe, Rick", "Smith, John  (Jo)"}));
}

TEST_F(ExchangeCommands, AFileThatCannotBeReadIsNamedInTheErrorBox) {
  Open(kSmith);
  ASSERT_EQ(mkfifo((dir / "pipe.vcf").c_str(), 0600), 0);  // no plain file: never read
  BoxSeen box;
  ModalScript& script = Answer();
  script.Then(ChooseFile(dir / "pipe.vcf"));
  script.Then(ReadBox(&box));
  form->ImportClick();
  ExpectErrorBox(box, QStringLiteral("Tolvane cannot read pipe.vcf in the folder %1: it is not a plain file "
                                      "(it is a FIFO, a socket or a device). Choose a plain file.")
                          .arg(QString::fromStdString(std::filesystem::path(dir.path()).filename().string())));
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
}

TEST_F(ExchangeCommands, AFileThatHoldsNoContactIsNamedInTheErrorBox) {
  Open(kSmith);
  for (const char* name : {"empty.vcf", "letter.txt"}) {
    SCOPED_TRACE(name);
    dir.Write(name, std::string(name) == "empty.vcf" ? "" : "Dear Jane,\r\nsee you soon.\r\n");
    BoxSeen box;
    ModalScript& script = Answer();
    script.Then(ChooseFile(dir / name));
    script.Then(ReadBox(&box));
    form->ImportClick();
    ExpectErrorBox(box, QString::fromStdString(dir / name) + QStringLiteral(" holds no contact that Tolvane can read."));
    EXPECT_EQ(dir.Read("info.dat"), kSmith);
    EXPECT_EQ(Rows(), (QStringList{"Smith, John  (Jo)"}));
  }
}

TEST_F(ExchangeCommands, ExportWritesTheChosenFormat) {
  const std::string csv = ExportedAs("out.csv", QStringLiteral("CSV (*.csv)"));
  EXPECT_TRUE(csv.starts_with("Kind,lastname1,firstname1,")) << csv;
  EXPECT_NE(csv.find("\r\nPerson,Smith,John,"), std::string::npos) << csv;
}

TEST_F(ExchangeCommands, ExportAsICalendarWritesTheBirthdays) {
  const std::string ics = ExportedAs("birthdays.ics", QStringLiteral("iCalendar (*.ics)"));
  EXPECT_TRUE(ics.starts_with("BEGIN:VCALENDAR\r\n")) << ics;
  EXPECT_NE(ics.find("\r\nDTSTART;VALUE=DATE:19700101\r\nRRULE:FREQ=YEARLY\r\n"), std::string::npos) << ics;
  EXPECT_NE(ics.find("\r\nSUMMARY:Birthday of Smith\\, John  (Jo)\r\n"), std::string::npos) << ics;
  EXPECT_TRUE(ics.ends_with("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")) << ics;
}

// An export chosen over the address book's own files writes nothing and says which file it is.
TEST_F(ExchangeCommands, ExportNeverWritesTheFoldersOwnFiles) {
  Open(kSmith);
  dir.Write("info.bak", "old");
  for (const char* name : {"info.dat", "info.bak"}) {
    SCOPED_TRACE(name);
    BoxSeen box;
    ModalScript& script = Answer();
    script.Then(ChooseFile(dir / name, QStringLiteral("CSV (*.csv)")));
    script.Then([](QWidget* w) {  // the file dialog's question whether to replace the file
      auto* question = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(question, nullptr) << w->metaObject()->className();
      question->button(QMessageBox::Yes)->click();
    });
    script.Then(ReadBox(&box));
    form->ExportClick();
    EXPECT_EQ(script.pending(), 0u);
    ExpectErrorBox(box, QString::fromStdString(dir / name) +
                            QStringLiteral(" is the address book's own file: choose another file."));
  }
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(dir.Read("info.bak"), "old");
}

TEST_F(ExchangeCommands, TheListsMenuHoldsItsCommandsWithTheirKeys) {
  Open(kSmith);
  QStringList texts;
  for (QAction* action : form->actions())  // the window's other keys have no menu text
    if (!action->text().isEmpty()) texts << action->text() + " " + action->shortcut().toString();
  EXPECT_EQ(texts, (QStringList{"&Import... Ctrl+I", "&Export... Ctrl+E", "&Find... Ctrl+F", "&Sync... F5",
                                "&Print... Ctrl+P", "Merge &Duplicates... ", "Undo Ctrl+Z", "Redo Ctrl+Shift+Z"}));
  EXPECT_EQ(form->indexList()->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
}  // namespace tolvane
