#pragma once

#include <QApplication>
#include <functional>

namespace tolvane {

// The application object: an exception that an event handler lets escape is caught here, at
// the event loop's edge, and shown in the error box instead of ending the program.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `deliver` (an event's delivery) and gives what it returns; an exception it lets escape
// is shown in the error box over `owner` instead, and gives false.
bool DeliverOrShowError(const std::function<bool()>& deliver, QWidget* owner);

// What the program sets before any window exists: its title, icon and fonts.
void SetUpApplication(QApplication& app);

}  // namespace tolvane
