#pragma once
// The main window on a contact file of exact bytes, and what the tests need to drive it:
// choosing a list entry by its text, reading the list's rows, answering the modal windows a
// command opens, reading the error box, and a watchdog that closes a modal window that nothing
// answers, so that a fault shows as a failure instead of a test that never ends.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/main_window.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"

// Lets GoogleTest print Qt's strings in its messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(list[i], os);
  }
  *os << '}';
}

namespace tolvane::testing {

// Closes a modal window that has stood unanswered for a few seconds and reports it.
class ModalWatchdog {
 public:
  ModalWatchdog() {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start();
  }

 private:
  void Check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (modal != watched_) {
      watched_ = modal;
      since_.start();
      return;
    }
    if (since_.elapsed() < 3000) return;
    ADD_FAILURE() << "a modal window was left unanswered: \"" << modal->objectName().toStdString()
                  << "\" captioned \"" << modal->windowTitle().toStdString() << '"';
    modal->close();
  }

  QTimer timer_;
  QPointer<QWidget> watched_;
  QElapsedTimer since_;
};

// Clicks the button `name` of `window`; a window without it is reported and closed.
inline void ClickButton(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (!button) {
    ADD_FAILURE() << '"' << window->objectName().toStdString() << "\" has no button " << name;
    window->close();
    return;
  }
  button->click();
}

// A ModalScript step that clicks the button `name` of the window it meets.
inline ModalScript::Step Press(const char* name) {
  return [name](QWidget* w) { ClickButton(w, name); };
}

// The modal window `w` as a `Window`; a window of another class is reported as not the
// `expected` one and closed, and gives nullptr.
template <typename Window>
Window* Met(QWidget* w, const char* expected) {
  auto* window = qobject_cast<Window*>(w);
  if (!window) {
    ADD_FAILURE() << "expected " << expected << ", met \"" << w->objectName().toStdString() << '"';
    w->close();
  }
  return window;
}

// What an error box showed.
struct BoxSeen {
  bool shown = false;
  QString objectName, title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
};

// A ModalScript step that reads the message box it meets and clicks its first button.
inline ModalScript::Step ReadBox(BoxSeen* seen) {
  return [seen](QWidget* w) {
    auto* box = Met<QMessageBox>(w, "a message box");
    if (!box) return;
    seen->shown = true;
    seen->objectName = box->objectName();
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->buttons = box->buttons().size();
    if (!box->buttons().isEmpty()) box->buttons().first()->click();
  };
}

// The program's error box: captioned "Tolvane", a stop icon, one OK button and `text`.
inline void ExpectErrorBox(const BoxSeen& seen, const QString& text) {
  ASSERT_TRUE(seen.shown) << "no error box was shown";
  EXPECT_EQ(seen.title, "Tolvane");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_EQ(seen.text, text);
}

// Something done to the main window, by name, for tables of cases.
struct FormAction {
  const char* name;
  std::function<void(TForm1&)> run;
};

// A test with a directory of its own and the main window on the info.dat there.
class FormTest : public ::testing::Test {
 protected:
  // Writes `bytes` as info.dat and opens the main window on it.
  void Open(const std::string& bytes) {
    dir.Write("info.dat", bytes);
    OpenWindow();
  }
  // Opens the main window on whatever the directory holds.
  void OpenWindow() {
    MakeWindow();
    form->show();
    QApplication::processEvents();
  }
  // Creates the main window, which loads the index, without showing it.
  void MakeWindow() {
    form.reset();
    form = std::make_unique<TForm1>(files);
  }

  // A fresh script for the modal windows of the next command.
  ModalScript& Answer() {
    script_ = std::make_unique<ModalScript>();
    return *script_;
  }
  // The script in use; empty until Answer() has made one.
  QStringList Seen() const { return script_ ? script_->seen() : QStringList(); }
  std::size_t Pending() const { return script_ ? script_->pending() : 0; }

  QAbstractItemModel* model() const { return form->indexList()->model(); }
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < model()->rowCount(); ++r) rows << model()->index(r, 0).data().toString();
    return rows;
  }
  // Selects the nth list entry (0 for the first) with exactly `text`, as a click on it does.
  void Select(const QString& text, int nth = 0) {
    for (int r = 0; r < model()->rowCount(); ++r) {
      const QModelIndex row = model()->index(r, 0);
      if (row.data().toString() == text && nth-- == 0) {
        form->indexList()->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect);
        return;
      }
    }
    ADD_FAILURE() << "no list entry " << text.toStdString();
  }
  int SelectedRow() const {
    const QModelIndexList rows = form->indexList()->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  QString SelectedText() const {
    const int row = SelectedRow();
    return row < 0 ? QString() : model()->index(row, 0).data().toString();
  }

  TempDir dir;
  ContactFiles files{dir.path()};
  ModalWatchdog watchdog;
  std::unique_ptr<ModalScript> script_;
  std::unique_ptr<TForm1> form;
};

}  // namespace tolvane::testing
