// The main window's own rules: View runs when the list first becomes the focused control and
// not when the focus merely comes back to it; Exit and the close box end the program; Enter,
// Escape and Tab start nothing.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using testing::FormAction;
using testing::Lines;
using testing::Press;

const std::string kFile =
    Lines({"!\xFF" "3", "Manuals", "docs/index", "notes"}) +
    Lines({"!\xFF" "2", "Acme", "", "", "", "", "", "", "", "", "", "", "", ""});

class CommandShell : public testing::FormTest {
 protected:
  QWidget* list() const { return form->indexList(); }
  QWidget* Focused() const { return QApplication::focusWidget(); }

  // Activates the main window again, as the window system does when a modal window closes
  // (the offscreen platform leaves that to the test).
  void Reactivate() {
    form->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), form.get());
  }
  // Makes another window active, then the main window again, as coming back from another
  // program does.
  void ComeBack() {
    QWidget other;
    other.setObjectName("other");
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    ASSERT_NE(Focused(), list());
    Reactivate();
  }
};

TEST_F(CommandShell, ListTakingTheFocusFirstRunsViewOnlyOnce) {
  dir.Write("info.dat", kFile);
  MakeWindow();
  Select("Manuals");
  Answer().Then(Press("SpeedButton1")).Then(Press("SpeedButton2")).CloseBox().CloseBox();
  form->show();
  QApplication::processEvents();
  // Showing the window puts the focus in the list, which runs View on the selected entry.
  EXPECT_EQ(Seen(), QStringList{"info_3"});
  Reactivate();
  EXPECT_EQ(Focused(), list());

  // The focus comes back to the list when the information window closes, after a dialog, and
  // when the window is activated again: none of these runs View.
  form->SpeedButton3Click();  // Edit, cancelled
  Reactivate();
  EXPECT_EQ(Seen(), (QStringList{"info_3", "add3"}));
  EXPECT_EQ(Focused(), list());
  ComeBack();
  EXPECT_EQ(Focused(), list());
  EXPECT_EQ(Seen(), (QStringList{"info_3", "add3"}));
  EXPECT_EQ(Pending(), 2u);
  EXPECT_EQ(SelectedText(), "Manuals");
}

TEST_F(CommandShell, FirstFocusWithoutASelectionShowsNothing) {
  dir.Write("info.dat", kFile);
  MakeWindow();
  Answer().CloseBox().CloseBox();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(Focused(), list());
  EXPECT_TRUE(Seen().isEmpty());
  // A selection made afterwards is not viewed by the focus coming back either.
  Select("Acme");
  ComeBack();
  EXPECT_TRUE(Seen().isEmpty());
}

TEST_F(CommandShell, DoubleClickOnAnEntryViewsIt) {
  Open(kFile);
  Select("Acme");
  Answer().Then(Press("SpeedButton1"));
  form->indexList()->doubleClicked(form->indexList()->currentIndex());
  EXPECT_EQ(Seen(), QStringList{"info_2"});
}

class CommandShellEnding : public CommandShell, public ::testing::WithParamInterface<FormAction> {};

TEST_P(CommandShellEnding, ClosesTheWindowAndEndsTheProgramWithoutAQuestion) {
  Open(kFile);
  Select("Acme");
  Answer().CloseBox();
  TForm1& window = *form;
  QTimer::singleShot(0, [&] { GetParam().run(window); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    ADD_FAILURE() << "the program did not end";
    QApplication::exit(1);
  });
  guard.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Seen().isEmpty());
  EXPECT_EQ(dir.Read("info.dat"), kFile);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
}

INSTANTIATE_TEST_SUITE_P(
    , CommandShellEnding,
    ::testing::Values(
        FormAction{"Exit", [](TForm1& w) { w.findChild<QPushButton*>("SpeedButton6")->click(); }},
        FormAction{"CloseBox",
               [](TForm1& w) {
                 // What the window system sends when the title bar's close box is clicked.
                 QCloseEvent close;
                 QApplication::sendEvent(w.windowHandle(), &close);
               }}), testing::ByName());

TEST_F(CommandShell, EnterEscapeAndTabStartNothing) {
  Open(kFile);
  Select("Manuals");
  Answer().CloseBox().CloseBox().CloseBox().CloseBox();
  for (const Qt::Key key :
       {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(Focused(), list());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(list(), &press);
    QApplication::sendEvent(list(), &release);
    QApplication::processEvents();
    EXPECT_TRUE(Seen().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Focused(), list());
    EXPECT_EQ(SelectedText(), "Manuals");
  }
  EXPECT_EQ(dir.Read("info.dat"), kFile);
}

}  // namespace
}  // namespace tolvane
