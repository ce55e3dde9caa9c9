// Import and Export from the main window: the list's right-click menu and Ctrl+I / Ctrl+E,
// the file dialogs, the report window, and the list showing what was imported.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTimer>

#include "support/fixtures.h"
#include "support/form_fixture.h"
#include "commands/entries_choice.h"
#include "commands/find_window.h"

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

// A step that chooses `choice` in the Export dialog's Entries box, after `check` has seen it.
ModalScript::Step ChooseEntries(int choice, std::function<void(QComboBox*)> check = {}) {
  return [choice, check](QWidget* w) {
    auto* box = w->findChild<QComboBox*>(QStringLiteral("ExportEntries"));
    ASSERT_NE(box, nullptr) << "the Export dialog has no Entries box";
    if (check) check(box);
    box->setCurrentIndex(choice);
  };
}

// The file dialog's question whether to replace the file, answered Yes.
ModalScript::Step ReplaceTheFile() {
  return [](QWidget* w) {
    auto* question = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(question, nullptr) << w->metaObject()->className();
    question->button(QMessageBox::Yes)->click();
  };
}

// Both steps on one window.
ModalScript::Step Both(ModalScript::Step first, ModalScript::Step second) {
  return [first, second](QWidget* w) {
    first(w);
    second(w);
  };
}

const std::string kDoe = RecordBytes(MakeRecord(RecordKind::Person, {"Doe", "Jane"}));

class ExchangeCommands : public FormTest {
 protected:
  // Smith exported through Ctrl+E into the file `name` of the type `filter`: its bytes.
  std::string ExportedAs(const std::string& name, const QString& filter) {
    Open(kSmith);
    BoxSeen done;
    ModalScript& script = Answer();
    script.Then(ChooseFile(dir / name, filter)).Then(ReadBox(&done));
    PressCtrl(form->indexList(), Qt::Key_E);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(done.shown);
    return dir.Read(name);
  }
  // kCards imported over Smith through the file dialog: the script, for the report's steps.
  ModalScript& ImportCards() {
    Open(kSmith);
    dir.Write("cards.vcf", kCards);
    return Answer().Then(ChooseFile(dir / "cards.vcf"));
  }
};

TEST_F(ExchangeCommands, ImportShowsItsReportAndTheListShowsTheNewEntries) {
  QString summary, details;
  ModalScript& script = ImportCards();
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
  ExpectErrorBox(box, QString::fromStdString(dir / "pipe.vcf") + QStringLiteral(" is not a plain file (it is a FIFO, a socket or a device)."));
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
    script.Then(ReplaceTheFile());
    script.Then(ReadBox(&box));
    form->ExportClick();
    EXPECT_EQ(script.pending(), 0u);
    ExpectErrorBox(box, QString::fromStdString(dir / name) +
                            QStringLiteral(" is the address book's own file: choose another file."));
  }
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(dir.Read("info.bak"), "old");
}

// Contacts refused for their letters are imported, on the report's button, as import
// --transliterate writes them; the others of the file are not imported twice.
TEST_F(ExchangeCommands, TheRefusedForTheirLettersAreImportedInLatinLettersOnTheReportsButton) {
  QString details, again;
  ModalScript& script = ImportCards();
  script.Then([&](QWidget* w) {
    details = w->findChild<QPlainTextEdit*>(QStringLiteral("Details"))->toPlainText();
    auto* latin = w->findChild<QPushButton*>(QStringLiteral("ImportInLatin"));
    ASSERT_NE(latin, nullptr) << "no button to import them in Latin letters";
    EXPECT_EQ(latin->text(), QStringLiteral("Import them in Latin letters"));
    latin->click();
  });
  script.Then([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), QStringLiteral("ImportReport"));
    again = w->findChild<QLabel*>(QStringLiteral("Summary"))->text();
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("ImportInLatin")), nullptr);
    ClickButton(w, "Ok");
  });
  form->ImportClick();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_FALSE(details.contains(QStringLiteral("--transliterate"))) << details.toStdString();
  EXPECT_EQ(again, QStringLiteral("1 contact imported, 1 transliterated."));
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Smith, John  (Jo)", "Z"}));
}

TEST_F(ExchangeCommands, AReportWithoutContactsRefusedForTheirLettersOffersNoLatinLetters) {
  Open(kSmith);
  dir.Write("cards.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEND:VCARD\r\n");
  bool offered = true;
  Answer().Then(ChooseFile(dir / "cards.vcf")).Then([&](QWidget* w) {
    offered = w->findChild<QPushButton*>(QStringLiteral("ImportInLatin")) != nullptr;
    ClickButton(w, "Ok");
  });
  form->ImportClick();
  EXPECT_FALSE(offered);
}

// The dialog proposes contacts.vcf, its ending follows the format chosen, and a name typed
// without an ending takes the format's; when done, a box says how many went where.
TEST_F(ExchangeCommands, ExportProposesANameAndAddsTheFormatsEnding) {
  Open(kSmith);
  QString proposed, followed;
  BoxSeen done;
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    proposed = field->text();
    dialog->selectNameFilter(QStringLiteral("CSV (*.csv)"));
    followed = field->text();
    dialog->setDirectory(QString::fromStdString(dir.path()));
    field->setText(QStringLiteral("friends"));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  script.Then(ReadBox(&done));
  form->ExportClick();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(proposed, QStringLiteral("contacts.vcf"));
  EXPECT_EQ(followed, QStringLiteral("contacts.csv"));
  EXPECT_TRUE(dir.Read("friends.csv").starts_with("Kind,lastname1,")) << "no friends.csv";
  EXPECT_EQ(done.title, "Tolvane");
  EXPECT_EQ(done.icon, QMessageBox::Information);
  EXPECT_EQ(done.text, QStringLiteral("Exported 1 contact to ") + QString::fromStdString(dir / "friends.csv"));
}

// All entries, or the selected one alone; the Find window's hits are offered only from there.
TEST_F(ExchangeCommands, ExportWritesAllEntriesOrTheSelectedOne) {
  Open(kSmith + kDoe);
  Select(QStringLiteral("Doe, Jane"));
  QStringList offered;
  bool hitsOffered = true;
  BoxSeen all, one;
  ModalScript& script = Answer();
  script.Then(Both(ChooseEntries(kAll, [&](QComboBox* box) {
                     for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
                     hitsOffered = static_cast<QStandardItemModel*>(box->model())->item(kHits)->isEnabled();
                   }),
                   ChooseFile(dir / "all.vcf")));
  script.Then(ReadBox(&all));
  script.Then(Both(ChooseEntries(kSelected), ChooseFile(dir / "one.vcf")));
  script.Then(ReadBox(&one));
  form->ExportClick();
  form->ExportClick();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(offered, (QStringList{kAllEntries, kSelectedEntry, kFindResults}));
  EXPECT_FALSE(hitsOffered);
  const std::string everyone = dir.Read("all.vcf"), selected = dir.Read("one.vcf");
  EXPECT_NE(everyone.find("N:Smith;John"), std::string::npos) << everyone;
  EXPECT_NE(everyone.find("N:Doe;Jane"), std::string::npos) << everyone;
  EXPECT_EQ(selected.find("N:Smith;John"), std::string::npos) << selected;
  EXPECT_NE(selected.find("N:Doe;Jane"), std::string::npos) << selected;
  EXPECT_EQ(all.text, QStringLiteral("Exported 2 contacts to ") + QString::fromStdString(dir / "all.vcf"));
  EXPECT_EQ(one.text, QStringLiteral("Exported 1 contact to ") + QString::fromStdString(dir / "one.vcf"));
}

// A step for a window over the Find window: the Find window, active again for a moment
// between two of them, is passed over.
ModalScript::Step OverTheFindWindow(ModalScript& script, ModalScript::Step step) {
  return [&script, step](QWidget* w) {
    if (qobject_cast<FindWindow*>(w)) script.Again(OverTheFindWindow(script, step));
    else step(w);
  };
}

// Ctrl+E in the Find window exports its hits, the hits chosen already; the window stays open.
TEST_F(ExchangeCommands, CtrlEInTheFindWindowExportsItsHits) {
  std::string bytes = kSmith + kDoe;
  for (int i = 0; i < 1200; ++i) bytes += RecordBytes(MakeRecord(RecordKind::Site, {"Site " + std::to_string(i)}));
  Open(bytes);
  int chosen = -1;
  bool stillOpen = false;
  BoxSeen done, sites;
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    auto* find = qobject_cast<FindWindow*>(w);
    ASSERT_NE(find, nullptr);
    auto* text = w->findChild<QLineEdit*>(QStringLiteral("FindText"));
    const auto findAndExport = [find, text](const char* query) {
      text->setText(QString::fromLatin1(query));
      while (find->searching()) QApplication::processEvents(QEventLoop::AllEvents, 5);
      // The window's keys are the active window's: the box before has just closed.
      QApplication::setActiveWindow(find);
      PressCtrl(text, Qt::Key_E);
    };
    // From the Find window's own loop, so that the script meets the dialogs meanwhile.
    QTimer::singleShot(0, w, [&, w, findAndExport] {
      findAndExport("jane");
      stillOpen = w->isVisible();
      findAndExport("site");
      w->close();
    });
  });
  script.Then(OverTheFindWindow(script, Both(ChooseEntries(kHits, [&](QComboBox* box) { chosen = box->currentIndex(); }),
                                             ChooseFile(dir / "hits.csv", QStringLiteral("CSV (*.csv)")))));
  script.Then(OverTheFindWindow(script, ReadBox(&done)));
  script.Then(OverTheFindWindow(script, ChooseFile(dir / "sites.csv", QStringLiteral("CSV (*.csv)"))));
  script.Then(OverTheFindWindow(script, ReadBox(&sites)));
  form->FindClick();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(chosen, kHits);
  EXPECT_TRUE(stillOpen) << "the Find window closed";
  const std::string csv = dir.Read("hits.csv");
  EXPECT_NE(csv.find("\r\nPerson,Doe,Jane,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("Smith"), std::string::npos) << csv;
  EXPECT_EQ(done.text, QStringLiteral("Exported 1 contact to ") + QString::fromStdString(dir / "hits.csv"));
  // The hits the window shows, as many as its cap, with the count's digits grouped.
  EXPECT_EQ(sites.text, QStringLiteral("Exported 1,000 contacts to ") + QString::fromStdString(dir / "sites.csv"));
}

// An export from the Find window that fails is told over it, which stays open.
TEST_F(ExchangeCommands, AFailedExportFromTheFindWindowIsToldOverIt) {
  Open(kSmith + kDoe);
  bool stillOpen = false;
  BoxSeen box;
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    auto* text = w->findChild<QLineEdit*>(QStringLiteral("FindText"));
    QTimer::singleShot(0, w, [&stillOpen, w, text] {
      text->setText(QStringLiteral("jane"));
      while (qobject_cast<FindWindow*>(w)->searching()) QApplication::processEvents(QEventLoop::AllEvents, 5);
      PressCtrl(text, Qt::Key_E);
      stillOpen = w->isVisible();
      w->close();
    });
  });
  script.Then(OverTheFindWindow(script, ChooseFile(dir / "info.dat", QStringLiteral("CSV (*.csv)"))));
  script.Then(OverTheFindWindow(script, ReplaceTheFile()));
  script.Then(OverTheFindWindow(script, ReadBox(&box)));
  form->FindClick();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_TRUE(stillOpen);
  ExpectErrorBox(box, QString::fromStdString(dir / "info.dat") +
                          QStringLiteral(" is the address book's own file: choose another file."));
  EXPECT_EQ(dir.Read("info.dat"), kSmith + kDoe);
}

TEST_F(ExchangeCommands, TheListsMenuHoldsItsCommandsWithTheirKeys) {
  Open(kSmith);
  QStringList texts;
  for (QAction* action : form->actions())  // the window's other keys have no menu text
    if (!action->text().isEmpty()) {
      texts << action->text() + " " + action->shortcut().toString();
      EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << action->text().toStdString();  // shown beside it
    }
  EXPECT_EQ(texts, (QStringList{"&Import... Ctrl+I", "&Export... Ctrl+E", "&Find... Ctrl+F", "&Sync... F5",
                                "&Print... Ctrl+P", "Merge &Duplicates... ", "Sync se&ttings... ", "Undo Ctrl+Z",
                                "Redo Ctrl+Shift+Z"}));
  EXPECT_EQ(form->indexList()->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
}  // namespace tolvane
