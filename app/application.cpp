#include "app/application.h"

#include <QIcon>

#include "app/error_box.h"
#include "app/messages.h"
#include "commands/fonts.h"
#include "commands/pictures.h"
#include "text/messages.h"

namespace tolvane {

bool Application::notify(QObject* receiver, QEvent* event) {
  return DeliverOrShowError([&] { return QApplication::notify(receiver, event); }, activeWindow());
}

bool DeliverOrShowError(const std::function<bool()>& deliver, QWidget* owner) {
  // Nothing was loaded again here: the commands do that themselves for what they catch.
  try {
    return deliver();
  } catch (...) {
    ShowErrorBox(owner, ErrorText(std::current_exception(), {}));
  }
  return false;
}

void SetUpApplication(QApplication& app) {
  app.setApplicationName(QString::fromLatin1(kProgramName));
  // Window managers match the windows to the installed desktop entry by this name.
  app.setDesktopFileName(QStringLiteral("org.example.Tolvane"));
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(ProgramIcon(size));
  app.setWindowIcon(icon);
  InstallFontSubstitutes();
}

}  // namespace tolvane
