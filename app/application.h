#pragma once

#include <QApplication>

namespace tolvane {

// The application object: an exception that an event handler lets escape is caught here, at
// the event loop's edge, and shown in the error box instead of ending the program.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// What the program sets before any window exists: its title, icon and fonts.
void SetUpApplication(QApplication& app);

}  // namespace tolvane
