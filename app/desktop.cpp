#include "app/desktop.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "commands/form_layout.h"

namespace tolvane {
namespace {

// While the platform is being opened, its messages are held back: when it cannot be opened
// (no display), Qt ends the process with several lines of advice meant for developers; the
// user gets one line instead.
void QuietStart(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "tolvane: cannot open a display%s%s: Tolvane needs a graphical desktop\n",
               display && *display ? " " : "", display && *display ? display : "");
  std::_Exit(1);
}

}  // namespace

int RunDesktop(int argc, char** argv, const std::string& directory) {
  const QtMessageHandler previous = qInstallMessageHandler(QuietStart);
  Application app(argc, argv);
  qInstallMessageHandler(previous);
  SetUpApplication(app);
  EndOnTerminationSignals(&app);
  ContactFiles files(directory);  // info.dat and info.bak
  TForm1 form(files);
  if (const int signo = TerminationSignal()) return 128 + signo;
  CentreOnScreen(&form);
  form.show();
  return app.exec();
}

}  // namespace tolvane
