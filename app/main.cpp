#include <QApplication>

#include "app/application.h"
#include "app/main_window.h"
#include "commands/form_layout.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tolvane::SetUpApplication(app);
  tolvane::ContactFiles files;  // info.dat and info.bak in the current directory
  tolvane::TForm1 form(files);
  tolvane::CentreOnScreen(&form);
  form.show();
  return app.exec();
}
