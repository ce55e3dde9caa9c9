#include "app/application.h"

#include <QIcon>

#include <new>

#include "app/error_box.h"
#include "app/messages.h"
#include "commands/fonts.h"
#include "commands/pictures.h"

namespace tolvane {

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    ShowErrorBox(activeWindow(), OutOfMemoryText());
  } catch (const std::exception& error) {
    ShowErrorBox(activeWindow(), UnexpectedErrorText(error.what()));
  } catch (...) {
    ShowErrorBox(activeWindow(), UnexpectedErrorText("unknown error"));
  }
  return false;
}

void SetUpApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral("Tolvane"));
  // Window managers match the windows to the installed desktop entry by this name.
  app.setDesktopFileName(QStringLiteral("org.example.Tolvane"));
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(ProgramIcon(size));
  app.setWindowIcon(icon);
  InstallFontSubstitutes();
}

}  // namespace tolvane
