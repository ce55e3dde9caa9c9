#pragma once
// Answers the modal windows that a command opens, in order: each step runs on the next modal
// window that appears (for instance clicking one of its buttons), so that a test can drive a
// command through its real dialogs. Steps that never find their window are reported by
// pending().

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace tolvane::testing {

class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  ModalScript& Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // Puts `step` before the others: for a step that meets a window it is not for, and leaves
  // itself for the next.
  void Again(Step step) { steps_.push_front(std::move(step)); }
  // Clicks the button named `name` of the next modal window.
  ModalScript& Click(const char* name) {
    return Then([name](QWidget* w) { w->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); });
  }
  // Closes the next modal window as its title-bar close box does.
  ModalScript& CloseBox() {
    return Then([](QWidget* w) { w->close(); });
  }
  std::size_t pending() const { return steps_.size(); }
  // The object names of the modal windows met, in order.
  const QStringList& seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || steps_.empty() || !modal->isVisible()) return;
    last_ = modal;
    seen_ << modal->objectName();
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  QStringList seen_;
};

}  // namespace tolvane::testing
