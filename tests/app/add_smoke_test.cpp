/*
 * Adds a person through the dialogs the main window opens, then checks the exact bytes of info.dat
 * and the list's row.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/main_window.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

TEST(AddSmoke, PersonThroughTheRealDialogs) {
  testing::TempDir dir;
  ContactFiles files(dir.path());
  TForm1 form(files);
  form.show();
  testing::ModalScript script;
  // Queued before the command runs, since the dialogs are answered while SpeedButton1Click is
  // still under way.
  script.Click("SpeedButton1").Then([](QWidget* w) {
    w->findChild<QLineEdit*>("lastname1")->setText("Smith");
    w->findChild<QLineEdit*>("firstname1")->setText("John");
    w->findChild<QPlainTextEdit*>("notes1")->setPlainText("a\nb");
    w->findChild<QAbstractButton*>("SpeedButton1")->click();
  });
  form.SpeedButton1Click();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(script.seen(), (QStringList{"addwhat", "add"}));
  // Split after \xFF because a hex escape would take in the digit 1 too.
  std::string expected = "!\xFF" "1\r\nSmith\r\nJohn\r\n";
  for (int i = 0; i < 17; ++i) expected += "\r\n";
  // The newline typed in the notes is stored as CR LF.
  expected += "a\r\nb\r\n";
  EXPECT_EQ(dir.Read("info.dat"), expected);
  ASSERT_EQ(form.indexList()->model()->rowCount(), 1);
  EXPECT_EQ(form.indexList()->model()->index(0, 0).data().toString(), "Smith, John");
}

}  // namespace
}  // namespace tolvane
