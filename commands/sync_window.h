#pragma once
// The windows that Sync asks in: the address book's address, the user and the password the
// first time (and the book, when the server has several), and later the password alone when
// none is kept. A password is never shown; "Remember" keeps it in the Secret Service. The setup
// window, and the same window as "Sync settings..." later, also say how often the main window
// syncs by itself. Ok is Enter or Ctrl+Enter; Escape, Ctrl+W and Alt+F4 close the window as
// Cancel does.

#include <QStringListModel>
#include <string>
#include <vector>

#include "commands/modal_form.h"
#include "sync/discovery.h"

class QLineEdit;
class QCheckBox;
class QLabel;
class QListView;

namespace tolvane {

// The message of an engine error as a sentence: "The address must ...".
QString Sentence(const std::string& text);
// Escape closes the Sync windows as their close box does; true when `event` was Escape.
bool CloseOnEscape(QWidget* form, QKeyEvent* event);
// Enter clicks the Ok of a Sync window that asks something, as Ctrl+Enter does; true when
// `event` was Enter.
bool OkOnEnter(QWidget* form, QKeyEvent* event);

struct SyncState;

class SyncSetupWindow : public ModalForm {
  Q_OBJECT
 public:
  // The setup; with `now`, the settings of the folder's sync, filled in from it.
  explicit SyncSetupWindow(QWidget* owner, const SyncState* now = nullptr);

  std::string address() const;
  std::string user() const;
  std::string password() const;
  bool remember() const;
  // Minutes between two syncs by itself; 0 for never, -1 when the field holds no such number.
  int minutes() const;
  // Whether the fields still name the book and user of `now` (only the interval may differ).
  bool SameBook(const SyncState& now) const;
  // The URL of the book chosen in the list; empty while the list is empty.
  std::string book() const;
  // The server's books to choose from; the list empties when the address or the user changes.
  void SetBooks(const std::vector<AddressBook>& books);
  // What went wrong, or what to do next, below the fields.
  void SetMessage(const QString& text);

 public slots:
  void SpeedButton1Click();  // Ok, once the fields make sense
  void SpeedButton2Click();  // Cancel

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit *address_, *user_, *password_, *minutes_;
  QCheckBox *remember_, *autoSync_;
  QListView* books_;
  QLabel* message_;
  QStringListModel model_;
  std::vector<AddressBook> shown_;
};

class SyncPasswordWindow : public ModalForm {
  Q_OBJECT
 public:
  SyncPasswordWindow(QWidget* owner, const std::string& user, const std::string& book);

  std::string password() const;
  bool remember() const;
  void SetMessage(const QString& text);

 public slots:
  void SpeedButton1Click();  // Ok
  void SpeedButton2Click();  // Cancel

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* password_;
  QCheckBox* remember_;
  QLabel* message_;
};

}  // namespace tolvane
