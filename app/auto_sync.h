#pragma once
// The main window's sync by itself. Once the folder is set up it syncs a few seconds after the
// window opens, every few minutes (the folder's SyncState::autoSyncMinutes; never at 0) and a
// few seconds after each change made in the window; a folder not set up, or with the sync by
// itself off, is looked at again as often. It runs on a thread of its own without a
// window, with a kept password only, and it writes info.dat only while no command of the window
// runs and no dialog is open: until then the thread waits (SyncOptions::waitToWrite), never the
// window. Nothing is shown but a conflict, a refusal or a failure, and the same failure only
// once. Afterwards the list is loaded again, the selected entry stays selected when its record
// is unchanged, and what the sync changed here is a change of the window's history.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "commands/sync_commands.h"
#include "contacts/record_texts.h"
#include "sync/sync.h"

namespace tolvane {

// When the automatic sync is due; the tests drive it by hand.
class SyncClock {
 public:
  virtual ~SyncClock() = default;
  // Calls `due` once after `delay`, in place of what was asked before.
  virtual void CallAfter(std::chrono::milliseconds delay, std::function<void()> due) = 0;
  virtual void Cancel() = 0;
};
// The clock of the window's event loop.
std::unique_ptr<SyncClock> EventLoopClock();

// What the automatic sync needs of the window.
struct AutoSyncHost {
  QWidget* owner;
  ContactFiles& files;
  ContactIndex& index;
  UndoHistory* history;
  std::function<bool()> busy;              // a command of the window runs, or a dialog is open
  std::function<bool()> syncingByHand;     // Sync or Sync settings... runs: none starts meanwhile
  std::function<std::size_t()> selected;   // the selected entry's record, 0 for none
  std::function<void(std::size_t)> shown;  // the list was loaded again: the record to select, 0 for none
};

// How a sync is carried out: SyncFolder, or in the tests a stand-in around it.
using SyncRunner = std::function<SyncReport(ContactFiles&, SyncState&, DavTransport&, const SyncOptions&)>;

class AutoSync : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kStartDelay{5000}, kAfterChangeDelay{5000};

  AutoSync(AutoSyncHost host, SyncServices services, std::unique_ptr<SyncClock> clock, SyncRunner run = {});
  ~AutoSync() override;

  // The first sync, a few seconds from now.
  void Start();
  // A change was made in the window: a sync a few seconds from now.
  void Changed();
  // The window synced by hand or changed the settings: the next one an interval from now.
  void Replan();
  // Stops for good (the window closes): a sync waiting to write is told not to, one on the
  // network gives up its request.
  void Stop();
  bool Running() const { return worker_.joinable(); }
  // Runs `then` once the sync under way has ended (at once when none is).
  void AfterRun(std::function<void()> then);
  // Before a command of the window starts: a sync that is writing is let finish, and the list
  // loaded again, so that the command works on the file as it is.
  void Settle();
  // A command has ended or a dialog closed: a sync waiting to write may go on.
  void MayWrite();

 private:
  // What the thread and the window share while a sync runs.
  struct Run {
    enum class Gate { Closed, Asked, Open, Shut } gate = Gate::Closed;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};  // the transport's HttpSettings::stop
    bool finished = false;
    SyncReport report;
    std::exception_ptr failure;
  };

  void Due();
  void Launch();
  bool WaitToWrite(Run& run);  // on the sync's thread
  void Finished();
  void Plan(std::chrono::milliseconds delay);
  void PlanInterval();
  // Shows `text` unless it was the last thing told since a sync went through.
  void Tell(const QString& text, QMessageBox::Icon icon);
  void TakeIn(const SyncReport& report);
  void Report(std::exception_ptr failure);

  AutoSyncHost host_;
  SyncServices services_;
  std::unique_ptr<SyncClock> clock_;
  SyncRunner run_;
  std::shared_ptr<Run> current_;
  std::thread worker_;
  std::optional<AllRecordTexts> before_;  // info.dat as the sync found it to write
  std::size_t selected_ = 0;              // the record selected then
  QTimer retry_;  // looks again whether a dialog has closed, while the sync waits to write
  QString told_;  // the last failure told, not told again until a sync has gone through
  bool stopped_ = false, changedMeanwhile_ = false;
  std::vector<std::function<void()>> afterRun_;
};

}  // namespace tolvane
