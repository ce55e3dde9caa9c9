// Undo and Redo in the main window: the list menu's words for them, Ctrl+Z and Ctrl+Shift+Z,
// and an undo refused after another program changed its entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

const Record kMaren = MakeRecord(RecordKind::Person, {"Lindqvist", "Maren"}, "Ferry");
const Record kHarbour = MakeRecord(RecordKind::Company, {"Harbour & Sons", "Quayside"});
const std::string kFile = RecordBytes(kMaren) + RecordBytes(kHarbour) + RecordBytes(ManualsSite());

class UndoMenu : public FormTest {
 protected:
  void SetUp() override {
    Open(kFile);
    form->activateWindow();  // the keys reach the window's actions when it is the active one
    QApplication::processEvents();
  }

  // The window's action on `keys`, and what it says and whether it is on.
  QAction* ActionOn(const QKeySequence& keys) const {
    for (QAction* action : form->actions())
      if (action->shortcut() == keys) return action;
    ADD_FAILURE() << "no action on " << keys.toString().toStdString();
    return nullptr;
  }
  QString Said(const QKeySequence& keys) const {
    const QAction* action = ActionOn(keys);
    return action ? action->text() + (action->isEnabled() ? "" : " (off)") : QString();
  }
  QStringList UndoRedo() const { return {Said(kUndo), Said(kRedo)}; }
  void Press(const QKeySequence& keys) {
    form->activateWindow();  // as the window system does when a modal window closes
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, keys[0].key(), keys[0].keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, keys[0].key(), keys[0].keyboardModifiers());
    QApplication::sendEvent(form->indexList(), &press);
    QApplication::sendEvent(form->indexList(), &release);
  }
  void DeleteSelected(const QString& label) {
    Select(label);
    Answer().Click("SpeedButton1");  // Yes
    form->SpeedButton2Click();
  }

  const QKeySequence kUndo{Qt::CTRL | Qt::Key_Z};
  const QKeySequence kRedo{Qt::CTRL | Qt::SHIFT | Qt::Key_Z};
};

TEST_F(UndoMenu, NothingToUndoOrRedoShowsBothOff) {
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo (off)", "Redo (off)"}));
  Press(kUndo);
  EXPECT_EQ(dir.Read("info.dat"), kFile);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});  // no info.bak made
}

TEST_F(UndoMenu, TheMenuNamesTheChangeAndTheKeysTakeItBackAndMakeItAgain) {
  DeleteSelected("Lindqvist, Maren");
  const std::string deleted = dir.Read("info.dat");
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo Delete of Lindqvist, Maren", "Redo (off)"}));
  Press(kUndo);
  EXPECT_EQ(dir.Read("info.dat"), kFile);
  EXPECT_EQ(dir.Read("info.bak"), deleted);
  EXPECT_EQ(Rows(), (QStringList{"Harbour & Sons", "Lindqvist, Maren", "Manuals"}));
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo (off)", "Redo Delete of Lindqvist, Maren"}));
  Press(kRedo);
  EXPECT_EQ(dir.Read("info.dat"), deleted);
  EXPECT_EQ(Rows(), (QStringList{"Harbour & Sons", "Manuals"}));
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo Delete of Lindqvist, Maren", "Redo (off)"}));
  // An '&' of a label is shown as itself.
  DeleteSelected("Harbour & Sons");
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo Delete of Harbour && Sons", "Redo (off)"}));
}

TEST_F(UndoMenu, TheListsMenuEndsWithUndoAndRedo) {
  DeleteSelected("Manuals");
  QStringList items;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions())
        if (action->isVisible()) items << action->text() + (action->isEnabled() ? "" : " (off)");
      menu->close();
    }
  });
  poll.start();
  emit form->indexList()->customContextMenuRequested(QPoint(4, 4));
  EXPECT_EQ(items, (QStringList{"&Import...", "&Export...", "&Find...", "&Sync...", "&Print...", "Merge &Duplicates...", "",
                                "Undo Delete of Manuals", "Redo (off)"}));
}

TEST_F(UndoMenu, AnUndoOfAnEntryChangedElsewhereIsRefusedAndKept) {
  DeleteSelected("Manuals");
  Select("Lindqvist, Maren");
  Answer().Then([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("lastname1"))->setText(QStringLiteral("Okafor"));
    ClickButton(dialog, "SpeedButton1");  // Ok
  });
  form->SpeedButton3Click();
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo Edit of Okafor, Maren", "Redo (off)"}));
  // Another program puts its own version of the entry in its place.
  const std::string theirs =
      RecordBytes(MakeRecord(RecordKind::Person, {"Brandt", "Maren"})) + RecordBytes(kHarbour);
  dir.Write("info.dat", theirs);
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  Press(kUndo);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.text,
            "The entries of this change were changed in another window or program since. The "
            "list shows them as they are now; nothing was undone or redone.");
  EXPECT_EQ(dir.Read("info.dat"), theirs);
  EXPECT_EQ(Rows(), (QStringList{"Brandt, Maren", "Harbour & Sons"}));
  EXPECT_EQ(UndoRedo(), (QStringList{"Undo Edit of Okafor, Maren", "Redo (off)"}));
}

}  // namespace
}  // namespace tolvane
