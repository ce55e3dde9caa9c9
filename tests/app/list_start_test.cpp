// The main list before the user has chosen an entry: no row is current (so none shows the
// focus rectangle of the current row), and the first arrow key chooses the first entry.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using testing::RecordBytes;

const std::string kFile = RecordBytes(testing::SmithPerson()) + RecordBytes(testing::AcmeCompany()) +
                          RecordBytes(testing::ManualsSite());

class ListStart : public testing::FormTest {
 protected:
  void SetUp() override {
    Open(kFile);
    ASSERT_EQ(QApplication::focusWidget(), list());
  }
  QListView* list() const { return form->indexList(); }
  void Press(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list(), &press);
  }
  void ExpectNothingChosen() {
    EXPECT_FALSE(list()->currentIndex().isValid()) << "row " << list()->currentIndex().row();
    EXPECT_EQ(SelectedRow(), -1);
  }
};

TEST_F(ListStart, NoRowIsCurrentOnceTheListHasTheFocus) { ExpectNothingChosen(); }

// Qt makes the first row current when the list takes the focus: Down then went to the second.
TEST_F(ListStart, FirstDownChoosesTheFirstEntryAndTheNextTheSecond) {
  Press(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(list()->currentIndex().row(), 0);
  Press(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(ListStart, ComingBackToTheWindowMakesNoRowCurrent) {
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), list());
  form->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), list());
  ExpectNothingChosen();
  Press(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(ListStart, AfterADeleteTheFirstDownChoosesTheFirstEntryAgain) {
  Select("Acme");
  Answer().Then(testing::Press("SpeedButton1"));  // Yes
  form->SpeedButton2Click();
  ASSERT_EQ(Rows().size(), 2);
  ExpectNothingChosen();
  Press(Qt::Key_Down);
  EXPECT_EQ(SelectedRow(), 0);
}

}  // namespace
}  // namespace tolvane
