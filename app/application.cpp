#include "app/application.h"

#include <QIcon>

#include "commands/fonts.h"
#include "commands/pictures.h"

namespace tolvane {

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
