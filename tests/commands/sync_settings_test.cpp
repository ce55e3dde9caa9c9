// Sync settings... from the main window: the setup window filled in from the folder's sync
// state, the interval alone kept without a word to the server, another book looked for and
// started afresh, Enter as Ok; and the progress window's count of the cards sent.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListView>
#include <QLocale>

#include "commands/sync_fixture.h"
#include "commands/sync_progress.h"
#include "commands/sync_window.h"
#include "sync/sync_setup.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;

class SyncSettings : public SyncWindow {
 protected:
  // The folder synced once by hand with the scripted server as `user`.
  void SyncedOnce(const std::string& user) {
    OpenSyncing(kSmith);
    SetUpFolder(user);
    if (!user.empty()) store->kept[std::string(FakeServer::kBook) + " " + user] = "pw";
    ReportSeen report;
    driver.On("sync4", ReadReport(&report));
    form->SyncClick();
    ASSERT_EQ(server.cards.size(), 1u);
  }
};

// What the window shows of the folder, and the interval alone changed: kept, and the server
// is not asked.
TEST_F(SyncSettings, TheIntervalAloneIsKeptWithoutAskingTheServer) {
  SyncedOnce("ann");
  const std::size_t requests = server.requests.size();
  const std::vector<CardState> cards = ReadSyncState(files)->cards;
  struct Shown {
    QString caption, address, user, minutes;
    bool on = false;
  } shown;
  driver.On("sync5", [&](QWidget* w) {
    shown = {w->windowTitle(), Find<QLineEdit>(w, "Address")->text(), Find<QLineEdit>(w, "User")->text(),
             Find<QLineEdit>(w, "Minutes")->text(), Find<QCheckBox>(w, "AutoSync")->isChecked()};
    Find<QLineEdit>(w, "Minutes")->setText("45");
    ClickButton(w, "SpeedButton1");
  });
  form->SyncSettingsClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(shown.caption, "Sync Settings");
  EXPECT_EQ(shown.address, QString::fromLatin1(FakeServer::kBook));
  EXPECT_EQ(shown.user, "ann");
  EXPECT_EQ(shown.minutes, "15");
  EXPECT_TRUE(shown.on);
  const auto state = ReadSyncState(files);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->autoSyncMinutes, 45);
  EXPECT_EQ(state->cards.size(), cards.size());
  EXPECT_EQ(server.requests.size(), requests);
  EXPECT_NE(dir.Read("info.syn").find("auto-sync\t45\n"), std::string::npos);

  // Off, by the box; Enter is Ok.
  driver.On("sync5", [&](QWidget* w) {
    shown.minutes = Find<QLineEdit>(w, "Minutes")->text();
    Find<QCheckBox>(w, "AutoSync")->setChecked(false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
  });
  form->SyncSettingsClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_EQ(shown.minutes, "45");
  EXPECT_EQ(ReadSyncState(files)->autoSyncMinutes, 0);
  EXPECT_NE(dir.Read("info.syn").find("auto-sync\toff\n"), std::string::npos);
}

// Another address is looked for as at setup; the book it leads to starts with a fresh state,
// and the interval stays the folder's.
TEST_F(SyncSettings, AnotherBookIsLookedForAndStartsAfresh) {
  SyncedOnce("");
  SetAutoSyncMinutes(files, 30);
  driver.On("sync5", [](QWidget* w) {
         Find<QLineEdit>(w, "Address")->setText(QString::fromLatin1(kHome));
         ClickButton(w, "SpeedButton1");
       })
      .On("sync5", [](QWidget* w) {
        auto* books = Find<QListView>(w, "Books");
        books->selectionModel()->select(books->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        ClickButton(w, "SpeedButton1");
      });
  form->SyncSettingsClick();
  EXPECT_EQ(driver.pending(), 0u);
  const auto state = ReadSyncState(files);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->book, "http://127.0.0.1:1/work/");
  EXPECT_TRUE(state->cards.empty());
  EXPECT_EQ(state->syncToken, "");
  EXPECT_EQ(state->autoSyncMinutes, 30);
}

// A number of minutes that is none is refused in the window, which stays open.
TEST_F(SyncSettings, MinutesThatAreNoNumberAreRefused) {
  SyncState state;
  state.book = FakeServer::kBook;
  for (const char* minutes : {"", "0", "-3", "ten", "99999"}) {
    SyncSetupWindow window(nullptr, &state);
    Find<QLineEdit>(&window, "Minutes")->setText(QString::fromLatin1(minutes));
    ClickButton(&window, "SpeedButton1");
    EXPECT_NE(window.result(), QDialog::Accepted) << minutes;
    EXPECT_TRUE(Find<QLabel>(&window, "Message")->text().startsWith("Give the minutes between two syncs"))
        << minutes;
  }
}

// "Sending 212 of 2,000." while cards are sent, in the user's grouping of digits; the requests
// otherwise.
TEST(SyncProgressText, CountsTheCardsSentWhileSendingAndTheRequestsOtherwise) {
  struct Case {
    QLocale locale;
    std::size_t sent, toSend, requests;
    bool cancelled;
    const char* text;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), 0, 0, 1, false, "1 request so far."},
      {QLocale(QLocale::English, QLocale::UnitedStates), 212, 2000, 230, false, "Sending 212 of 2,000."},
      {QLocale(QLocale::German, QLocale::Germany), 212, 2000, 230, false, "Sending 212 of 2.000."},
      {QLocale(QLocale::English, QLocale::UnitedStates), 2000, 2000, 2012, false, "2,012 requests so far."},
      {QLocale(QLocale::English, QLocale::UnitedStates), 5, 9, 7, true, "Sending 5 of 9.\nStopping\u2026"},
  };
  const QLocale before;
  for (const Case& c : cases) {
    QLocale::setDefault(c.locale);
    SyncProgress progress;
    progress.sent = c.sent;
    progress.toSend = c.toSend;
    progress.requests = c.requests;
    progress.cancelled = c.cancelled;
    EXPECT_EQ(ProgressText(progress), QString::fromUtf8(c.text));
  }
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace tolvane
