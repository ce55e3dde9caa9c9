#pragma once
// Sync from the main window against a scripted CardDAV server: the main window on a contact
// file with the scripted server and a recording password store as its SyncServices, and a
// driver that answers the windows as they are shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <deque>
#include <map>
#include <thread>

#include "support/fixtures.h"
#include "support/form_fixture.h"
#include "sync/fake_server.h"
#include "sync/sync_state.h"

namespace tolvane::testing {

inline const std::string kSmith = RecordBytes(SmithPerson());
inline const char kDoe[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:doe\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nEND:VCARD\r\n";
inline const char kHome[] = "http://127.0.0.1:1/home/";

// A home set with two address books, /book/ (the scripted server's) and /work/.
inline Response HomeSet(const Request& r) {
  const auto book = [](const char* href, const char* name) {
    return std::string("<d:response><d:href>") + href + "</d:href><d:propstat><d:prop><d:displayname>" +
           name + "</d:displayname><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  };
  std::string inner =
      "<d:response><d:href>/home/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
      "</d:resourcetype><c:addressbook-home-set><d:href>/home/</d:href></c:addressbook-home-set>"
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  for (const auto& [n, v] : r.headers)
    if (n == "Depth" && v == "1") inner += book("/book/", "Personal") + book("/work/", "Work");
  return {207, {}, "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                   "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" + inner + "</d:multistatus>"};
}

// A principal whose home set is `home`.
inline Response PrincipalWithHome(const std::string& home) {
  return {207, {}, "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                   "<d:response><d:href>/me/</d:href><d:propstat><d:prop><c:addressbook-home-set><d:href>" + home +
                   "</d:href></c:addressbook-home-set></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                   "</d:response></d:multistatus>"};
}

// A password store that records what it was asked.
struct RecordingStore : PasswordStore {
  bool available = true;  // false: no Secret Service
  std::map<std::string, std::string> kept;  // "book user" -> password
  std::vector<std::string> calls;

  std::optional<std::string> Find(const std::string& book, const std::string& user) override {
    calls.push_back("find " + user);
    const auto it = kept.find(book + " " + user);
    return it == kept.end() ? std::nullopt : std::optional(it->second);
  }
  bool Keep(const std::string& book, const std::string& user, const std::string& password,
            std::string& why) override {
    calls.push_back("keep " + user + " " + password);
    if (!available) {
      why = kNoKeyring;
      return false;
    }
    kept[book + " " + user] = password;
    return true;
  }
  void Forget(const std::string& book, const std::string& user) override {
    calls.push_back("forget " + user);
    kept.erase(book + " " + user);
  }
};

// Answers the windows as each is shown, by object name (a message box by its class), each
// name's steps in order; a window with no step left, such as the progress window that closes
// itself, is left alone.
class WindowDriver : public QObject {
 public:
  using Step = std::function<void(QWidget*)>;
  WindowDriver() { qApp->installEventFilter(this); }
  ~WindowDriver() override { qApp->removeEventFilter(this); }

  WindowDriver& On(const QString& name, Step step) {
    steps_[name].push_back(std::move(step));
    return *this;
  }
  std::size_t pending() const {
    std::size_t n = 0;
    for (const auto& [name, steps] : steps_) n += steps.size();
    return n;
  }
  QStringList seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() != QEvent::Show || !dialog) return false;
    const QString name = dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                        : dialog->objectName();
    seen << name;
    QPointer<QDialog> shown(dialog);
    QTimer::singleShot(0, this, [this, shown, name] {  // once its exec() runs
      auto& steps = steps_[name];
      if (!shown || !shown->isVisible() || steps.empty()) return;
      Step step = std::move(steps.front());
      steps.pop_front();
      step(shown);
    });
    return false;
  }

 private:
  std::map<QString, std::deque<Step>> steps_;
};

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(child) << w->objectName().toStdString() << " has no " << name;
  return child;
}

// What a question box showed, and which button was its default; it is answered `yes` or not.
struct QuestionSeen {
  bool shown = false;
  QString text;
  bool noIsDefault = false;
};
inline WindowDriver::Step AnswerQuestion(bool yes, QuestionSeen* seen) {
  return [yes, seen](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    seen->shown = true;
    seen->text = box->text();
    seen->noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
  };
}

// A step that fills the setup window and clicks Ok.
inline WindowDriver::Step FillSetup(std::string address, std::string user, std::string password, bool remember) {
  return [=](QWidget* w) {
    Find<QLineEdit>(w, "Address")->setText(QString::fromStdString(address));
    Find<QLineEdit>(w, "User")->setText(QString::fromStdString(user));
    Find<QLineEdit>(w, "Password")->setText(QString::fromStdString(password));
    Find<QCheckBox>(w, "Remember")->setChecked(remember);
    ClickButton(w, "SpeedButton1");
  };
}
inline WindowDriver::Step FillPassword(std::string password, bool remember, QString* message = nullptr) {
  return [=](QWidget* w) {
    if (message) *message = Find<QLabel>(w, "Message")->text();
    Find<QLineEdit>(w, "Password")->setText(QString::fromStdString(password));
    Find<QCheckBox>(w, "Remember")->setChecked(remember);
    ClickButton(w, "SpeedButton1");
  };
}

// What the report window showed.
struct ReportSeen {
  QString summary, details;
};
inline WindowDriver::Step ReadReport(ReportSeen* seen) {
  return [seen](QWidget* w) {
    seen->summary = Find<QLabel>(w, "Summary")->text();
    seen->details = Find<QPlainTextEdit>(w, "Details")->toPlainText();
    ClickButton(w, "SpeedButton1");
  };
}

class SyncWindow : public FormTest {
 protected:
  // The main window on `bytes`, syncing with the scripted server through the recording store.
  void OpenSyncing(const std::string& bytes) {
    Open(bytes);
    SyncServices services;
    services.passwords = store;
    services.connect = [this](const HttpSettings& login) -> std::unique_ptr<DavTransport> {
      logins.push_back(login.user + ":" + login.password);
      origins.push_back(login.origins);
      stop = login.stop;
      return std::make_unique<Line>(*this, login.password);
    };
    form->SetSyncServices(std::move(services));
  }
  // A setup filled by `fill` whose principal names a home set on another https server; the
  // question it asks is answered `yes` or not.
  const QuestionSeen& SetUpMovedElsewhere(WindowDriver::Step fill, bool yes) {
    OpenSyncing(kSmith);
    homeElsewhere = "https://contacts.example.com/book/";
    driver.On("sync1", std::move(fill)).On("QMessageBox", AnswerQuestion(yes, &moveQuestion));
    return moveQuestion;
  }
  // The folder set up as the setup window would, for the tests of later syncs.
  void SetUpFolder(const std::string& user) {
    SyncState state;
    state.book = FakeServer::kBook;
    state.user = user;
    WriteSyncState(files, state);
  }

  // The connection to the scripted server, as one login makes it.
  class Line : public DavTransport {
   public:
    Line(SyncWindow& test, std::string password) : test_(test), password_(std::move(password)) {}
    Response Send(const Request& r) override {
      test_.threads.push_back(std::this_thread::get_id());
      if (test_.down) throw SyncError("could not connect to 127.0.0.1 port 1");
      if (!test_.rightPassword.empty() && password_ != test_.rightPassword) return {401, {}, {}};
      if (PathOfUrl(r.url) == "/home/") return HomeSet(r);
      if (PathOfUrl(r.url) == "/me/") return PrincipalWithHome(test_.homeElsewhere);
      return test_.server.Send(r);
    }

   private:
    SyncWindow& test_;
    std::string password_;
  };

  FakeServer server;
  std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
  std::vector<std::string> logins;  // "user:password", one for each connection
  std::vector<std::vector<std::string>> origins;  // where each connection may send them
  std::string homeElsewhere;  // the home set that /me/ names
  QuestionSeen moveQuestion;
  const std::atomic<bool>* stop = nullptr;  // what the last connection was told to watch
  std::vector<std::thread::id> threads;  // of each request
  std::string rightPassword;  // when set, any other is refused with 401
  bool down = false;          // no server answers
  WindowDriver driver;
};

// The undo and redo actions of the main window, found by their keys.
inline QAction* ActionOn(QWidget* form, const QKeySequence& keys) {
  for (QAction* action : form->actions())
    if (action->shortcut() == keys) return action;
  ADD_FAILURE() << "no action on " << keys.toString().toStdString();
  return nullptr;
}

}  // namespace tolvane::testing
