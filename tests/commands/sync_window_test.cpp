// Sync from the main window against a scripted CardDAV server: the setup window's fields and
// checks, the sync on a thread of its own behind the progress window, its Cancel, the report
// and the list loaded again, a refused password asked again, a password kept only when
// "Remember" is ticked, and what a sync changed here undone as one change.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <deque>
#include <map>
#include <thread>

#include "commands/sync_progress.h"
#include "commands/sync_window.h"
#include "commands/sync_fixture.h"

namespace tolvane {
namespace {

QString ReaderName(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists

TEST_F(SyncWindow, TheSetupWindowNamesItsFieldsAndHidesThePassword) {
  SyncSetupWindow window(nullptr);
  EXPECT_EQ(window.objectName(), "sync1");
  const std::pair<const char*, const char*> names[] = {
      {"Address", "Address:"}, {"User", "User:"}, {"Password", "Password:"},
      {"Remember", "Remember the password"}, {"Books", "Address books"},
      {"AutoSync", "Sync by itself every"}, {"Minutes", "Minutes between two syncs"},
      {"SpeedButton1", "Ok"}, {"SpeedButton2", "Cancel"}};
  for (const auto& [name, accessible] : names)
    EXPECT_EQ(Find<QWidget>(&window, name)->accessibleName(), QString::fromLatin1(accessible)) << name;
  EXPECT_EQ(Find<QLineEdit>(&window, "Password")->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Find<QCheckBox>(&window, "Remember")->isChecked());
  EXPECT_FALSE(Find<QListView>(&window, "Books")->isEnabled());  // until the server shows several
  EXPECT_TRUE(Find<QCheckBox>(&window, "AutoSync")->isChecked());  // every 15 minutes unless told
  EXPECT_EQ(Find<QLineEdit>(&window, "Minutes")->text(), "15");
  EXPECT_EQ(window.minutes(), kDefaultAutoSyncMinutes);
}

struct AddressCase {
  const char* name;
  const char* address;
  bool accepted;
  const char* message;  // its beginning, when refused
};

class SetupAddress : public ::testing::TestWithParam<AddressCase> {};

// http only to this computer; anything else must be https.
TEST_P(SetupAddress, OkTakesOnlyASafeAddress) {
  const AddressCase& c = GetParam();
  SyncSetupWindow window(nullptr);
  Find<QLineEdit>(&window, "Address")->setText(QString::fromLatin1(c.address));
  ClickButton(&window, "SpeedButton1");
  EXPECT_EQ(window.result() == QDialog::Accepted, c.accepted);
  const QString message = Find<QLabel>(&window, "Message")->text();
  if (c.accepted) EXPECT_EQ(message, "");
  else EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.message))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupAddress,
    ::testing::Values(AddressCase{"Empty", "", false, "Give the address"},
                      AddressCase{"Https", "https://dav.example.org/", true, ""},
                      AddressCase{"HttpLoopback", "http://127.0.0.1:5232/ann/", true, ""},
                      AddressCase{"HttpLocalhost", "http://localhost/dav/", true, ""},
                      AddressCase{"HttpIpv6Loopback", "http://[::1]:5232/", true, ""},
                      AddressCase{"HttpElsewhere", "http://dav.example.org/", false, "The address must begin with https:"},
                      AddressCase{"HttpNameLikeLoopback", "http://127.example.org/", false, "The address must begin with https:"},
                      AddressCase{"OtherScheme", "ftp://dav.example.org/", false, "The address must begin with https:"}),
    ByName());

TEST_F(SyncWindow, WithSeveralBooksOkWaitsForOneToBeChosenAndAnEditEmptiesTheList) {
  SyncSetupWindow window(nullptr);
  Find<QLineEdit>(&window, "Address")->setText(QString::fromLatin1(kHome));
  window.SetBooks({{"http://127.0.0.1:1/book/", "Personal"}, {"http://127.0.0.1:1/work/", "Work"}});
  auto* books = Find<QListView>(&window, "Books");
  EXPECT_TRUE(books->isEnabled());
  ClickButton(&window, "SpeedButton1");
  EXPECT_NE(window.result(), QDialog::Accepted);
  EXPECT_EQ(Find<QLabel>(&window, "Message")->text(), "Choose one of the address books.");
  books->selectionModel()->select(books->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(window.book(), "http://127.0.0.1:1/work/");
  ClickButton(&window, "SpeedButton1");
  EXPECT_EQ(window.result(), QDialog::Accepted);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(Find<QLineEdit>(&window, "User"), &key);
  EXPECT_EQ(books->model()->rowCount(), 0);
  EXPECT_FALSE(books->isEnabled());
}

TEST_F(SyncWindow, EscapeClosesTheSetupWindowAsCancelDoes) {
  SyncSetupWindow window(nullptr);
  window.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_NE(window.result(), QDialog::Accepted);
}

// Enter, on the keypad too, is Ok in both windows that ask something, wherever the focus is;
// with Ctrl it is Ok as before; Shift+Enter is nothing.
TEST_F(SyncWindow, EnterIsOkInTheSetupAndPasswordWindows) {
  const std::pair<QKeyCombination, bool> keys[] = {{Qt::Key_Return, true},
                                                   {Qt::KeypadModifier | Qt::Key_Enter, true},
                                                   {Qt::ControlModifier | Qt::Key_Return, true},
                                                   {Qt::ShiftModifier | Qt::Key_Return, false}};
  for (const auto& [combination, accepts] : keys) {
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const std::string name = QKeySequence(combination).toString().toStdString();
    for (const char* field : {"Address", "User", "Password", "Remember"}) {
      SCOPED_TRACE(name + " in " + field);
      SyncSetupWindow setup(nullptr);
      Find<QLineEdit>(&setup, "Address")->setText(QStringLiteral("https://dav.example.org/"));
      setup.show();
      setup.activateWindow();
      QApplication::processEvents();
      auto* target = Find<QWidget>(&setup, field);
      target->setFocus();
      QKeyEvent press(QEvent::KeyPress, key, modifiers);
      QApplication::sendEvent(target, &press);
      EXPECT_EQ(setup.result() == QDialog::Accepted, accepts);
      EXPECT_EQ(setup.isVisible(), !accepts);
    }
    SCOPED_TRACE(name + " in the password window");
    SyncPasswordWindow password(nullptr, "ann", "http://127.0.0.1:1/book/");
    password.show();
    password.activateWindow();
    QApplication::processEvents();
    Find<QLineEdit>(&password, "Password")->setText(QStringLiteral("secret"));
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(Find<QWidget>(&password, "Password"), &press);
    EXPECT_EQ(password.result() == QDialog::Accepted, accepts);
    if (accepts) EXPECT_EQ(password.password(), "secret");
  }
}

// The setup window shown with `typed` in its address field, after Enter there.
void EnterAddress(SyncSetupWindow& setup, const char* typed) {
  auto* address = Find<QLineEdit>(&setup, "Address");
  address->setText(QString::fromUtf8(typed));
  setup.show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(address, &press);
}

// Enter checks the fields as a click on Ok does: a refused address keeps the window open and
// says why, and the message is what a screen reader reads of it.
TEST_F(SyncWindow, EnterOnARefusedAddressSaysWhyAndAScreenReaderReadsIt) {
  SyncSetupWindow setup(nullptr);
  EnterAddress(setup, "http://dav.example.org/");
  EXPECT_NE(setup.result(), QDialog::Accepted);
  EXPECT_TRUE(setup.isVisible());
  auto* message = Find<QLabel>(&setup, "Message");
  EXPECT_TRUE(message->text().startsWith("The address must begin with https:")) << message->text().toStdString();
  EXPECT_EQ(ReaderName(message), message->text());
  setup.SetMessage(QStringLiteral("Choose one of the address books."));
  EXPECT_EQ(ReaderName(message), "Choose one of the address books.");
  SyncPasswordWindow password(nullptr, "ann", "http://127.0.0.1:1/book/");
  password.SetMessage(QStringLiteral("The password was refused."));
  EXPECT_EQ(ReaderName(Find<QLabel>(&password, "Message")), "The password was refused.");
}

// A host name typed without a scheme is taken, as https://NAME/.
TEST_F(SyncWindow, ABareHostNameIsTakenByTheSetupWindow) {
  SyncSetupWindow setup(nullptr);
  EnterAddress(setup, "dav.example.org");
  EXPECT_EQ(setup.result(), QDialog::Accepted) << Find<QLabel>(&setup, "Message")->text().toStdString();
  EXPECT_EQ(SplitLogin(setup.address()).url, "https://dav.example.org/");
}

// The progress is read as the text it shows, the count of requests with it.
TEST_F(SyncWindow, AScreenReaderReadsTheProgressAsItIsShown) {
  SyncProgress progress;
  progress.requests = 3;
  SyncProgressWindow window(nullptr, QStringLiteral("Syncing with dav.example.org."), progress);
  auto* status = Find<QLabel>(&window, "Status");
  EXPECT_EQ(status->text(), "Syncing with dav.example.org.\n3 requests so far.");
  EXPECT_EQ(ReaderName(status), status->text());
  progress.cancelled = true;
  window.SpeedButton2Click();
  EXPECT_EQ(ReaderName(status), "Syncing with dav.example.org.\n3 requests so far.\nStopping\u2026");
}

// The first sync, from F5: setup, the progress window while the server is held in its first
// request (so the window is shown while the work runs elsewhere), the report, the list.
TEST_F(SyncWindow, TheFirstSyncRunsOffTheWindowsThreadShowsItsReportAndLoadsTheList) {
  OpenSyncing(kSmith);
  server.Store("/book/doe.vcf", kDoe);
  std::atomic<bool> release{false};
  server.before = [&](const Request&) {
    for (int i = 0; i < 10000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  bool progressShown = false;
  ReportSeen report;
  driver.On("sync1", FillSetup(FakeServer::kBook, "ann", "pw", false))
      .On("sync3", [&](QWidget* w) {
        progressShown = w->isVisible() && Find<QLabel>(w, "Status")->text().startsWith("Looking for the address book at");
        release = true;
      })
      .On("sync4", ReadReport(&report));
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(form->indexList(), &f5);

  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(driver.seen, (QStringList{"sync1", "sync3", "sync3", "sync4"}));
  EXPECT_TRUE(progressShown);
  ASSERT_FALSE(threads.empty());
  for (const std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_EQ(report.summary, "Synced: 1 sent, 1 received, 0 deleted here, 0 deleted on the server, 0 conflict, 0 refused.");
  EXPECT_EQ(report.details, "sent: Smith, John  (Jo)\nreceived: Doe, Jane");
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Smith, John  (Jo)"}));
  EXPECT_EQ(server.cards.size(), 2u);
  const auto state = ReadSyncState(files);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->book, FakeServer::kBook);
  EXPECT_EQ(state->user, "ann");
  EXPECT_EQ(state->cards.size(), 2u);
  EXPECT_EQ(logins, (std::vector<std::string>{"ann:pw", "ann:pw"}));
  EXPECT_EQ(store->calls, std::vector<std::string>());  // Remember unticked: never kept
  EXPECT_EQ(dir.Read("info.syn").find("pw"), std::string::npos);
}

// Remember unticked, the password is asked at every sync and never kept; ticked, it is kept
// once and the next sync asks nothing.
TEST_F(SyncWindow, APasswordIsKeptOnlyWhenRememberIsTicked) {
  OpenSyncing(kSmith);
  SetUpFolder("ann");
  ReportSeen report;
  driver.On("sync2", FillPassword("pw1", false)).On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(store->calls, (std::vector<std::string>{"find ann"}));
  EXPECT_TRUE(store->kept.empty());

  driver.On("sync2", FillPassword("pw2", true)).On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(store->calls, (std::vector<std::string>{"find ann", "find ann", "keep ann pw2"}));
  EXPECT_EQ(store->kept, (std::map<std::string, std::string>{{std::string(FakeServer::kBook) + " ann", "pw2"}}));

  driver.On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(driver.seen.count("sync2"), 2);  // not asked the third time
  EXPECT_EQ(logins, (std::vector<std::string>{"ann:pw1", "ann:pw2", "ann:pw2"}));
  EXPECT_EQ(store->calls.back(), "find ann");
}

TEST_F(SyncWindow, WithoutASecretServiceItSaysSoAndSyncsAnyway) {
  OpenSyncing(kSmith);
  store->available = false;
  BoxSeen box;
  ReportSeen report;
  driver.On("sync1", FillSetup(FakeServer::kBook, "ann", "pw", true))
      .On("QMessageBox", ReadBox(&box))
      .On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, "The password cannot be kept: no keyring is running. The sync goes on without it.");
  EXPECT_FALSE(box.text.contains("pw")) << "the password is never shown";
  EXPECT_TRUE(report.summary.startsWith("Synced: 1 sent,")) << report.summary.toStdString();
  EXPECT_TRUE(store->kept.empty());
}

// A kept password that the server refuses is forgotten and asked again with the reason.
TEST_F(SyncWindow, ARefusedPasswordIsForgottenAndAskedAgain) {
  OpenSyncing(kSmith);
  SetUpFolder("ann");
  store->kept[std::string(FakeServer::kBook) + " ann"] = "old";
  rightPassword = "new";
  QString message;
  ReportSeen report;
  driver.On("sync2", FillPassword("new", true, &message)).On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(message, "The server refused the password.");
  EXPECT_EQ(store->calls, (std::vector<std::string>{"find ann", "forget ann", "keep ann new"}));
  EXPECT_EQ(logins, (std::vector<std::string>{"ann:old", "ann:new"}));
  EXPECT_TRUE(report.summary.startsWith("Synced: 1 sent,")) << report.summary.toStdString();
}

TEST_F(SyncWindow, WithSeveralBooksTheSetupWindowAsksWhichAndSyncsTheChosenOne) {
  OpenSyncing(kSmith);
  QStringList rows;
  QString message;
  ReportSeen report;
  driver.On("sync1", FillSetup(kHome, "", "", false))
      .On("sync1", [&](QWidget* w) {
        auto* books = Find<QListView>(w, "Books");
        for (int r = 0; r < books->model()->rowCount(); ++r) rows << books->model()->index(r, 0).data().toString();
        message = Find<QLabel>(w, "Message")->text();
        books->selectionModel()->select(books->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        Find<QLineEdit>(w, "Minutes")->setText("5");  // kept with the book chosen
        ClickButton(w, "SpeedButton1");
      })
      .On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(rows, (QStringList{"Personal", "Work"}));
  EXPECT_EQ(message, "The server has several address books: choose one.");
  const auto state = ReadSyncState(files);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->book, "http://127.0.0.1:1/book/");
  EXPECT_EQ(state->autoSyncMinutes, 5);
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(store->calls, std::vector<std::string>());  // no user: no password
}

// The close box (as Cancel) stops the sync in the middle of its request: the connection is
// told to give it up (as the real one does), the window waits until it has, nothing is
// written here, and no report follows.
TEST_F(SyncWindow, CancelStopsTheRequestUnderWayAndChangesNothing) {
  OpenSyncing(kSmith);
  SetUpFolder("");
  server.Store("/book/doe.vcf", kDoe);
  const std::string stateBefore = dir.Read("info.syn");
  std::atomic<bool> entered{false}, stopSeen{false};
  server.before = [&](const Request&) {
    entered = true;
    for (int i = 0; i < 10000 && !(stop && *stop); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopSeen = stop && *stop;
    throw SyncError("stopped");
  };
  bool stayed = false, buttonOff = false;
  driver.On("sync3", [&](QWidget* w) {
    for (int i = 0; i < 10000 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    w->close();  // while the first request waits for its answer
    stayed = w->isVisible();
    buttonOff = !Find<QPushButton>(w, "SpeedButton2")->isEnabled();
  });
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(stopSeen);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(buttonOff);
  EXPECT_EQ(driver.seen, (QStringList{"sync3"}));
  EXPECT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(dir.Read("info.syn"), stateBefore);
  EXPECT_EQ(Rows(), (QStringList{"Smith, John  (Jo)"}));
}

TEST_F(SyncWindow, AServerThatDoesNotAnswerIsToldAndNothingChanges) {
  OpenSyncing(kSmith);
  SetUpFolder("");
  down = true;
  BoxSeen box;
  driver.On("QMessageBox", ReadBox(&box));
  form->SyncClick();
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.text, "The sync stopped: Could not connect to 127.0.0.1 port 1.\n"
                      "info.dat is as it was; the next sync finishes the work.");
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(Rows(), (QStringList{"Smith, John  (Jo)"}));
}

// A server that cannot be reached during setup is told in the setup window, which stays open
// with what was typed.
TEST_F(SyncWindow, ASetupThatFailsStaysInTheSetupWindowWithTheReason) {
  OpenSyncing(kSmith);
  down = true;
  QString message, address;
  driver.On("sync1", FillSetup(FakeServer::kBook, "ann", "pw", false)).On("sync1", [&](QWidget* w) {
    message = Find<QLabel>(w, "Message")->text();
    address = Find<QLineEdit>(w, "Address")->text();
    ClickButton(w, "SpeedButton2");
  });
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(message, "Could not connect to 127.0.0.1 port 1.");
  EXPECT_EQ(address, QString::fromLatin1(FakeServer::kBook));
  EXPECT_FALSE(dir.Exists("info.syn"));
}

// An emptied info.dat: the sync asks, No (the default) changes nothing on either side, Yes
// deletes the cards on the server.
TEST_F(SyncWindow, AnEmptiedFileIsAskedAboutAndOnlyYesDeletesOnTheServer) {
  OpenSyncing(kSmith);
  SetUpFolder("");
  ReportSeen report;
  driver.On("sync4", ReadReport(&report));
  form->SyncClick();
  ASSERT_EQ(server.cards.size(), 1u);
  dir.Write("info.dat", "");
  const std::string state = dir.Read("info.syn");
  QuestionSeen no, yes;
  driver.On("QMessageBox", AnswerQuestion(false, &no));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  ASSERT_TRUE(no.shown);
  EXPECT_TRUE(no.noIsDefault);
  EXPECT_TRUE(no.text.startsWith("Every contact of the last sync (1) is gone from info.dat; nothing was changed"))
      << no.text.toStdString();
  EXPECT_TRUE(no.text.endsWith("Delete them on the server too?")) << no.text.toStdString();
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(dir.Read("info.syn"), state);
  EXPECT_EQ(server.Count("DELETE"), 0u);

  driver.On("QMessageBox", AnswerQuestion(true, &yes)).On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(yes.shown);
  EXPECT_TRUE(report.summary.contains("1 deleted on the server")) << report.summary.toStdString();
  EXPECT_TRUE(server.cards.empty());
}

// A home set on another https server: the setup asks; on Yes the login may go there (and
// only there and to the address given), and the book there is kept. A login in the address
// fills the fields left empty and is never kept.
TEST_F(SyncWindow, AMoveToAnotherServerAtSetupIsAskedAndTakenOnYes) {
  const QuestionSeen& question = SetUpMovedElsewhere(FillSetup("http://ann:pw@127.0.0.1:1/me/", "", "", false), true);
  ReportSeen report;
  driver.On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  ASSERT_TRUE(question.shown);
  EXPECT_TRUE(question.noIsDefault);
  EXPECT_TRUE(question.text.contains("https://contacts.example.com")) << question.text.toStdString();
  EXPECT_FALSE(question.text.contains("pw")) << question.text.toStdString();
  const auto state = ReadSyncState(files);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->book, "https://contacts.example.com/book/");
  EXPECT_EQ(state->user, "ann");
  EXPECT_EQ(dir.Read("info.syn").find("pw"), std::string::npos);
  ASSERT_GE(origins.size(), 3u);
  EXPECT_EQ(origins[0], (std::vector<std::string>{"http://127.0.0.1:1"}));
  EXPECT_EQ(origins[1], (std::vector<std::string>{"http://127.0.0.1:1", "https://contacts.example.com"}));
  EXPECT_EQ(origins.back(), (std::vector<std::string>{"https://contacts.example.com"}));
  EXPECT_EQ(logins.front(), "ann:pw");
  EXPECT_TRUE(report.summary.startsWith("Synced: 1 sent,")) << report.summary.toStdString();
}

TEST_F(SyncWindow, AMoveToAnotherServerRefusedKeepsTheSetupWindowOpen) {
  const QuestionSeen& question = SetUpMovedElsewhere(FillSetup("http://127.0.0.1:1/me/", "ann", "pw", false), false);
  QString message;
  driver.On("sync1", [&](QWidget* w) {
    message = Find<QLabel>(w, "Message")->text();
    ClickButton(w, "SpeedButton2");
  });
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(question.shown);
  EXPECT_TRUE(message.contains("https://contacts.example.com")) << message.toStdString();
  EXPECT_FALSE(dir.Exists("info.syn"));
  for (const Request& r : server.requests) EXPECT_FALSE(r.url.starts_with("https://contacts")) << r.url;
}

class SyncUndo : public SyncWindow {
 protected:
  // The window on `start` synced once with a server that holds Jane Doe; info.dat after it.
  std::string SyncReceivingDoe(const std::string& start) {
    OpenSyncing(start);
    SetUpFolder("");
    server.Store("/book/doe.vcf", kDoe);
    ReportSeen report;
    driver.On("sync4", ReadReport(&report));
    form->SyncClick();
    EXPECT_TRUE(report.summary.contains("1 received")) << report.summary.toStdString();
    return dir.Read("info.dat");
  }
};

// What a sync changed here is one change of the window's history: undone, info.dat is as it
// was before the sync, and the old file is info.bak, as after any undo.
TEST_F(SyncUndo, WhatASyncChangedHereIsUndoneAndRedoneAsOne) {
  const std::string start = kSmith + RecordBytes(AcmeCompany());
  const std::string synced = SyncReceivingDoe(start);
  ASSERT_NE(synced, start);
  QAction* undo = ActionOn(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = ActionOn(form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  ASSERT_TRUE(undo && redo);
  EXPECT_EQ(undo->text(), "Undo Sync");
  EXPECT_TRUE(undo->isEnabled());

  form->UndoClick();
  EXPECT_EQ(dir.Read("info.dat"), start);
  EXPECT_EQ(dir.Read("info.bak"), synced);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Smith, John  (Jo)"}));
  EXPECT_EQ(redo->text(), "Redo Sync");
  form->RedoClick();
  EXPECT_EQ(dir.Read("info.dat"), synced);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Doe, Jane", "Smith, John  (Jo)"}));
  EXPECT_EQ(driver.pending(), 0u);
}

// The sync's records changed by another program since: the undo is refused with a message, and
// nothing is written.
TEST_F(SyncUndo, AnUndoOfASyncIsRefusedOnceItsRecordsChangedElsewhere) {
  std::string changed = SyncReceivingDoe(kSmith);
  const std::size_t jane = changed.find("Jane");
  ASSERT_NE(jane, std::string::npos);
  changed.replace(jane, 4, "Joan");
  dir.Write("info.dat", changed);
  QString warning;
  driver.On("QMessageBox", [&](QWidget* w) {
    warning = qobject_cast<QMessageBox*>(w)->text();
    qobject_cast<QMessageBox*>(w)->accept();
  });
  form->UndoClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(warning.startsWith("The entries of this change were changed in another window")) << warning.toStdString();
  EXPECT_EQ(dir.Read("info.dat"), changed);
  EXPECT_EQ(Rows(), (QStringList{"Doe, Joan", "Smith, John  (Jo)"}));
  EXPECT_EQ(ActionOn(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z))->text(), "Undo Sync");
}

// A sync that only sent leaves info.dat as it was, and the history too.
TEST_F(SyncUndo, ASyncThatChangedNothingHereIsNothingToUndo) {
  OpenSyncing(kSmith);
  SetUpFolder("");
  ReportSeen report;
  driver.On("sync4", ReadReport(&report));
  form->SyncClick();
  ASSERT_TRUE(report.summary.contains("1 sent")) << report.summary.toStdString();
  ASSERT_EQ(dir.Read("info.dat"), kSmith);
  QAction* undo = ActionOn(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->text(), "Undo");
  EXPECT_FALSE(undo->isEnabled());
}

}  // namespace
}  // namespace tolvane
