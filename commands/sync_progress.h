#pragma once
// The window shown while a sync (or the search for an address book) talks to the server: the
// work runs on a thread of its own, the window counts its requests, and Cancel (Escape, Ctrl+W,
// the close box) asks it to stop: the transport gives up the request under way within a
// second, and the window closes when the work has ended.

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>

#include "commands/modal_form.h"

class QLabel;
class QTimer;

namespace tolvane {

// Shared by the window and the work.
struct SyncProgress {
  std::atomic<bool> cancelled{false};
  std::atomic<std::size_t> requests{0};
  std::atomic<std::size_t> sent{0}, toSend{0};  // the cards sent so far (SyncOptions::sending)
};

// What the window says of `progress` below its text: "Sending 212 of 2,000." while cards are
// sent, else "212 requests so far.", and then "Stopping…" once cancelled.
QString ProgressText(const SyncProgress& progress);

class SyncProgressWindow : public ModalForm {
  Q_OBJECT
 public:
  SyncProgressWindow(QWidget* owner, const QString& text, SyncProgress& progress);

  // Shows the window while `work` runs on another thread; returns once it has ended, and
  // raises what it raised.
  void Run(const std::function<void()>& work);

 public slots:
  void SpeedButton2Click();  // Cancel

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowCount();

  SyncProgress& progress_;
  QString text_;
  QLabel* status_;
  bool running_ = false;
};

}  // namespace tolvane
