// The main window's sync by itself, on a clock the test moves by hand, against the scripted
// server of the Sync window's tests: when it is due, that it waits to write while a dialog is
// open, what it tells (only failures, each once), the selection and the history after it, and
// that it stops when the window closes.

#include <gtest/gtest.h>

#include <QDialog>

#include "commands/sync_fixture.h"
#include "sync/sync_error.h"
#include "sync/sync_setup.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;
using std::chrono::milliseconds;
using std::chrono::minutes;

// A clock whose one planned call the test makes when it likes.
struct HandClock : SyncClock {
  std::vector<milliseconds> delays;  // every delay asked, in order
  std::function<void()> planned;
  void CallAfter(milliseconds delay, std::function<void()> due) override {
    delays.push_back(delay);
    planned = std::move(due);
  }
  void Cancel() override { planned = {}; }
  // The planned call, as if its time had come.
  void Fire() {
    ASSERT_TRUE(planned) << "nothing is planned";
    std::exchange(planned, {})();
  }
};

class AutoSyncTest : public SyncWindow {
 protected:
  // The window on `bytes`, set up with the scripted server (no login), syncing by itself.
  void OpenAutoSyncing(const std::string& bytes, const std::string& user = "") {
    OpenSyncing(bytes);
    SetUpFolder(user);
    Start();
  }
  // The sync stands in for the engine's wait before it writes, so that the test knows when
  // the sync waits there.
  void Start() {
    auto owned = std::make_unique<HandClock>();
    clock = owned.get();
    form->StartAutoSync(std::move(owned), [this](ContactFiles& f, SyncState& s, DavTransport& t, const SyncOptions& o) {
      waiting = true;
      if (!o.waitToWrite()) throw SyncStopped();
      return SyncFolder(f, s, t, o);
    });
  }
  // Until the sync under way has ended and the window has taken in what it did.
  void Finish() {
    for (int i = 0; i < 20000 && form->autoSync()->Running(); ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_FALSE(form->autoSync()->Running()) << "the sync did not end";
    QApplication::processEvents();
  }
  // Until the sync waits to write.
  void UntilWaiting() {
    for (int i = 0; i < 20000 && !waiting; ++i) std::this_thread::sleep_for(milliseconds(1));
    ASSERT_TRUE(waiting);
  }
  void SyncNow() {
    clock->Fire();
    Finish();
  }

  HandClock* clock = nullptr;
  std::atomic<bool> waiting{false};
};

// A few seconds after start, then every interval of the folder's (15 minutes when it says
// none, else what it says); nothing is shown for a sync that went through.
TEST_F(AutoSyncTest, ItSyncsAFewSecondsAfterStartAndThenEveryInterval) {
  OpenAutoSyncing(kSmith);
  server.Store("/book/doe.vcf", kDoe);
  ASSERT_EQ(clock->delays, (std::vector<milliseconds>{AutoSync::kStartDelay}));
  EXPECT_TRUE(server.requests.empty());
  SyncNow();
  EXPECT_EQ(server.cards.size(), 2u);
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Smith, John  (Jo)"}));
  EXPECT_EQ(driver.seen, QStringList());
  EXPECT_EQ(clock->delays.back(), minutes(15));

  SetAutoSyncMinutes(files, 40);
  const std::size_t before = server.requests.size();
  SyncNow();
  EXPECT_GT(server.requests.size(), before);
  EXPECT_EQ(clock->delays.back(), minutes(40));
  EXPECT_EQ(driver.seen, QStringList());
}

// Never set up, or turned off: nothing is sent, and the folder is looked at again after the
// default interval.
TEST_F(AutoSyncTest, WithoutASetupOrWhenTurnedOffItDoesNothing) {
  for (const bool setUp : {false, true}) {
    OpenSyncing(kSmith);
    if (setUp) {
      SetUpFolder("");
      SetAutoSyncMinutes(files, 0);
    }
    Start();
    SyncNow();
    EXPECT_TRUE(server.requests.empty()) << setUp;
    EXPECT_EQ(clock->delays.back(), minutes(15)) << setUp;
    EXPECT_EQ(driver.seen, QStringList()) << setUp;
  }
  SetAutoSyncMinutes(files, 20);  // turned on meanwhile, as by another window
  SyncNow();
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(clock->delays.back(), minutes(20));
}

// A change made in the window brings the next sync a few seconds near; what the sync changed
// here is on the window's history as a sync by hand's is.
TEST_F(AutoSyncTest, AChangeInTheWindowSyncsAFewSecondsLaterAndTheSyncIsUndoneAsOne) {
  OpenAutoSyncing(kSmith);
  server.Store("/book/doe.vcf", kDoe);
  const std::string start = dir.Read("info.dat");
  SyncNow();
  ASSERT_NE(dir.Read("info.dat"), start);
  EXPECT_EQ(ActionOn(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z))->text(), "Undo Sync");
  form->UndoClick();
  EXPECT_EQ(dir.Read("info.dat"), start);
  EXPECT_EQ(clock->delays.back(), AutoSync::kAfterChangeDelay);
  SyncNow();  // Jane Doe, gone here since, is deleted on the server
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(clock->delays.back(), minutes(15));
}

// While a dialog of the window is open the sync waits before it writes, and goes on once the
// dialog has closed.
TEST_F(AutoSyncTest, ItWaitsToWriteWhileADialogIsOpen) {
  OpenAutoSyncing(kSmith);
  server.Store("/book/doe.vcf", kDoe);
  QDialog dialog(form.get());
  dialog.setObjectName("open");
  dialog.open();  // modal, and the test goes on
  clock->Fire();
  UntilWaiting();
  for (int i = 0; i < 50; ++i) {  // the window keeps working meanwhile
    QApplication::processEvents();
    std::this_thread::sleep_for(milliseconds(2));
  }
  EXPECT_TRUE(form->autoSync()->Running());
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(Rows(), (QStringList{"Smith, John  (Jo)"}));
  dialog.close();
  Finish();
  EXPECT_EQ(Rows(), (QStringList{"Doe, Jane", "Smith, John  (Jo)"}));
}

struct SelectionCase {
  const char* name;
  bool changeSmith;  // on the server, before the second sync
  QString selected;  // after it
};

class AutoSyncSelection : public AutoSyncTest, public ::testing::WithParamInterface<SelectionCase> {};

// The selected entry stays selected while its record is unchanged (another came in before it
// in the list), and is no longer selected once the sync changed it.
TEST_P(AutoSyncSelection, TheSelectedEntryStaysWhileItsRecordIsUnchanged) {
  const SelectionCase& c = GetParam();
  OpenAutoSyncing(RecordBytes(AcmeCompany()) + kSmith);
  SyncNow();
  ASSERT_EQ(server.cards.size(), 2u);
  Select("Smith, John  (Jo)");
  server.Store("/book/doe.vcf", kDoe);
  if (c.changeSmith) {
    for (auto& [href, card] : server.cards) {
      std::string text = card.text;
      for (std::size_t at; (at = text.find("John")) != std::string::npos;) text.replace(at, 4, "Jack");
      if (text != card.text) server.Store(href, text);
    }
  }
  SyncNow();
  EXPECT_TRUE(Rows().contains("Doe, Jane")) << Rows().join(" | ").toStdString();
  EXPECT_EQ(SelectedText(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoSyncSelection,
                         ::testing::Values(SelectionCase{"Unchanged", false, "Smith, John  (Jo)"},
                                           SelectionCase{"ChangedThere", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure is told as a sync by hand tells it, once: not again at the next interval, but
// again after a sync has gone through.
TEST_F(AutoSyncTest, AFailureIsToldOnceUntilASyncGoesThrough) {
  OpenAutoSyncing(kSmith);
  down = true;
  BoxSeen box;
  driver.On("QMessageBox", ReadBox(&box));
  SyncNow();
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.text, "The sync stopped: Could not connect to 127.0.0.1 port 1.\n"
                      "info.dat is as it was; the next sync finishes the work.");
  EXPECT_EQ(clock->delays.back(), minutes(15));
  SyncNow();
  EXPECT_EQ(driver.seen.count("QMessageBox"), 1);
  down = false;
  SyncNow();
  EXPECT_EQ(server.cards.size(), 1u);
  down = true;
  driver.On("QMessageBox", ReadBox(&box));
  SyncNow();
  EXPECT_EQ(driver.seen.count("QMessageBox"), 2);
  EXPECT_EQ(driver.pending(), 0u);
}

// With a user but no kept password it never asks: it says so once and sends nothing.
TEST_F(AutoSyncTest, WithoutAKeptPasswordItSaysSoOnceAndSendsNothing) {
  OpenAutoSyncing(kSmith, "ann");
  BoxSeen box;
  driver.On("QMessageBox", ReadBox(&box));
  SyncNow();
  SyncNow();
  ASSERT_TRUE(box.shown);
  EXPECT_TRUE(box.text.startsWith("Tolvane does not sync by itself: no password is kept for ann."))
      << box.text.toStdString();
  EXPECT_EQ(driver.seen, (QStringList{"QMessageBox"}));
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(store->calls, (std::vector<std::string>{"find ann", "find ann"}));

  store->kept[std::string(FakeServer::kBook) + " ann"] = "pw";
  SyncNow();
  EXPECT_EQ(logins, (std::vector<std::string>{"ann:pw"}));
  EXPECT_EQ(server.cards.size(), 1u);
}

// Closing the window stops a sync that waits to write (info.dat as it was, nothing told) and
// plans none.
TEST_F(AutoSyncTest, ItDoesNotRunAtExit) {
  OpenAutoSyncing(kSmith);
  server.Store("/book/doe.vcf", kDoe);
  QDialog dialog(form.get());
  dialog.setObjectName("open");
  dialog.open();
  clock->Fire();
  UntilWaiting();
  dialog.close();  // the window closes before the sync has seen it
  form->close();
  EXPECT_FALSE(form->autoSync()->Running());
  EXPECT_FALSE(clock->planned);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(dir.Read("info.dat"), kSmith);
  EXPECT_EQ(driver.seen, QStringList{"open"});  // the test's own dialog alone
}

// F5 while a sync by itself runs waits for it, and then syncs by hand.
TEST_F(AutoSyncTest, SyncByHandWhileOneRunsComesAfterIt) {
  OpenAutoSyncing(kSmith);
  QDialog dialog(form.get());
  dialog.setObjectName("open");
  dialog.open();
  clock->Fire();
  UntilWaiting();
  ReportSeen report;
  driver.On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.seen, QStringList{"open"});  // not while the other runs
  dialog.close();
  Finish();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_TRUE(report.summary.startsWith("Synced: 0 sent,")) << report.summary.toStdString();
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(clock->delays.back(), minutes(15));
}

// One that falls due while a sync by hand runs does not start; the next is planned from the
// end of the one by hand.
TEST_F(AutoSyncTest, NoneStartsWhileOneByHandRuns) {
  OpenAutoSyncing(kSmith);
  std::atomic<bool> release{false};
  server.before = [&](const Request&) {
    for (int i = 0; i < 10000 && !release; ++i) std::this_thread::sleep_for(milliseconds(1));
  };
  bool startedMeanwhile = true;
  ReportSeen report;
  driver.On("sync3", [&](QWidget*) {
          clock->Fire();
          startedMeanwhile = form->autoSync()->Running();
          release = true;
        })
      .On("sync4", ReadReport(&report));
  form->SyncClick();
  EXPECT_EQ(driver.pending(), 0u);
  EXPECT_FALSE(startedMeanwhile);
  EXPECT_TRUE(report.summary.startsWith("Synced: 1 sent,")) << report.summary.toStdString();
  EXPECT_EQ(clock->delays, (std::vector<milliseconds>{AutoSync::kStartDelay, minutes(15)}));
}

}  // namespace
}  // namespace tolvane
