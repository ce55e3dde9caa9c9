#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/main_window.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

// A click on a row of a main window that was never active selects the row; the window then
// becomes active and the list takes the focus, which must not open the row's information.
TEST(FirstClick, SelectsTheRowWithoutOpeningIt) {
  testing::TempDir dir;
  dir.Write("info.dat", "!\xFF" "3\r\nManuals\r\ndocs/index\r\n\r\n");
  ContactFiles files(dir.path());
  TForm1 form(files);
  form.show();
  QWidget* viewport = form.indexList()->viewport();
  const QPoint row0(20, 8);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, row0, viewport->mapToGlobal(row0), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
  }
  ASSERT_EQ(form.indexList()->selectionModel()->selectedIndexes().size(), 1);

  testing::ModalScript script;
  script.CloseBox();  // closes a window that should not have opened
  QApplication::setActiveWindow(&form);
  form.indexList()->setFocus(Qt::ActiveWindowFocusReason);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_TRUE(script.seen().isEmpty()) << script.seen().join(",").toStdString();
}

}  // namespace
}  // namespace tolvane
