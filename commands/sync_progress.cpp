#include "commands/sync_progress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

#include "commands/sync_window.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 393, 81},
    {ControlType::Label, "Status", 16, 16, 377, 65, "", kTextFont},
    {ControlType::Button, "SpeedButton2", 132, 100, 145, 41, "Cancel", kButtonFont, Glyph::Cancel},
};

constexpr int kCountInterval = 100;  // ms between updates of the count of requests

}  // namespace

SyncProgressWindow::SyncProgressWindow(QWidget* owner, const QString& text, SyncProgress& progress)
    : ModalForm(owner, {"sync3", "Sync", 409, 149, {Face::SansSerif, 11}}, kControls),
      progress_(progress),
      text_(text),
      status_(Control<QLabel>(this, "Status")) {
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // No accessible name of its own: a screen reader reads the text, told of each new one.
  OnClick("SpeedButton2", &SyncProgressWindow::SpeedButton2Click);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &SyncProgressWindow::ShowCount);
  timer->start(kCountInterval);
  ShowCount();
}

QString ProgressText(const SyncProgress& progress) {
  const std::size_t sent = progress.sent, toSend = progress.toSend, n = progress.requests;
  const QLocale locale;  // the user's: "2,000" or "2.000"
  const auto number = [&locale](std::size_t k) { return locale.toString(static_cast<qulonglong>(k)); };
  QString text = sent < toSend ? QStringLiteral("Sending %1 of %2.").arg(number(sent), number(toSend))
                               : QStringLiteral("%1 request%2 so far.").arg(number(n), n == 1 ? "" : "s");
  if (progress.cancelled) text += QStringLiteral("\nStopping\u2026");
  return text;
}

void SyncProgressWindow::ShowCount() { status_->setText(text_ + u'\n' + ProgressText(progress_)); }

void SyncProgressWindow::Run(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  // Delivered through this window's event loop, so never before exec() has shown it.
  connect(thread.get(), &QThread::finished, this, [this] {
    running_ = false;
    accept();
  });
  running_ = true;
  thread->start();
  exec();
  thread->wait();  // exec() ends only with the thread, but a nested close could come first
  running_ = false;
  if (failure) std::rethrow_exception(failure);
}

void SyncProgressWindow::SpeedButton2Click() {
  progress_.cancelled = true;
  Control<QPushButton>(this, "SpeedButton2")->setEnabled(false);
  ShowCount();
}

void SyncProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(this, event)) ModalForm::keyPressEvent(event);  // Escape: as Cancel
}

void SyncProgressWindow::closeEvent(QCloseEvent* event) {
  if (!running_) return ModalForm::closeEvent(event);
  event->ignore();  // the window stays until the work has ended
  SpeedButton2Click();
}

}  // namespace tolvane
