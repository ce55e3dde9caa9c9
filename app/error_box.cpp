#include "app/error_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

#include "commands/form_layout.h"
#include "commands/message_box.h"

namespace tolvane {
namespace {

// Room in the title bar besides the caption: the window manager's icon and its buttons.
constexpr int kTitleBarButtons = 160;

// A message box centred on the screen, even when its owner is not shown yet, and wide enough
// for the window manager to show its whole caption: a box with a short text is otherwise so
// narrow that the caption ends in an ellipsis.
class ErrorBox : public QMessageBox {
 public:
  ErrorBox(QWidget* owner, const QString& text)
      : QMessageBox(QMessageBox::Critical, QStringLiteral("Tolvane"), text, QMessageBox::Ok, owner) {
    setTextFormat(Qt::PlainText);
    StyleMessageBox(*this);
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
      grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                    grid->rowCount(), 0, 1, grid->columnCount());
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // gives the box its size
    CentreOnScreen(this);
  }
};

}  // namespace

void ShowErrorBox(QWidget* owner, const QString& text) {
  ErrorBox box(owner, text);
  box.exec();
}

}  // namespace tolvane
