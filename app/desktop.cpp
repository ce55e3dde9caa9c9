#include "app/desktop.h"

#include <QEvent>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "commands/form_layout.h"
#include "index/user_collation.h"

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

// With TOLVANE_EXIT_AFTER_FIRST_PAINT set, the program prints "painted" and exits once the
// main window's list has been painted for the first time: the benchmark's startup figure
// times a real start with it. Nothing else sets it, and without it nothing changes.
class ExitAfterFirstPaint final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {  // once this paint has been done
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace

int RunDesktop(int argc, char** argv, const std::string& directory) {
  const QtMessageHandler previous = qInstallMessageHandler(QuietStart);
  Application app(argc, argv);
  qInstallMessageHandler(previous);
  SetUpApplication(app);
  EndOnTerminationSignals(&app);
  UseUserCollation();
  ContactFiles files(directory);  // info.dat and info.bak
  TForm1 form(files);
  form.StartAutoSync();
  if (const int signo = TerminationSignal()) return 128 + signo;
  if (std::getenv("TOLVANE_EXIT_AFTER_FIRST_PAINT"))
    form.indexList()->viewport()->installEventFilter(new ExitAfterFirstPaint(&form));
  CentreOnScreen(&form);
  form.show();
  return app.exec();
}

}  // namespace tolvane
