#include "app/auto_sync.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "app/messages.h"
#include "commands/message_box.h"
#include "commands/password_store.h"
#include "commands/sync_report.h"
#include "commands/sync_window.h"
#include "entries/change_between.h"
#include "index/load_index.h"
#include "sync/curl_transport.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

// How often a sync waiting to write looks again whether the window's dialogs have closed.
constexpr int kRetryMs = 200;

class EventLoopTimer : public SyncClock {
 public:
  EventLoopTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (due_) std::exchange(due_, {})();
    });
  }
  void CallAfter(std::chrono::milliseconds delay, std::function<void()> due) override {
    due_ = std::move(due);
    timer_.start(delay);
  }
  void Cancel() override {
    timer_.stop();
    due_ = {};
  }

 private:
  QTimer timer_;
  std::function<void()> due_;
};

// Record k of `before` in `after`, when it is there unchanged; 0 otherwise. The records before
// and after the stretch that the sync changed keep their places, shifted by what it added or
// took out; one inside it is found by its text when no other record there has that text.
std::size_t FollowRecord(const AllRecordTexts& before, const AllRecordTexts& after, std::size_t k) {
  if (k == 0 || k > before.size()) return 0;
  const auto [head, tail] = CommonEndsOf(before, after);
  if (k <= head) return k;
  if (k > before.size() - tail) return k - before.size() + after.size();
  std::size_t found = 0;
  for (std::size_t i = head; i < after.size() - tail; ++i) {
    if (!(after[i] == before[k - 1])) continue;
    if (found) return 0;  // two of them: which one was selected cannot be told
    found = i + 1;
  }
  return found;
}

}  // namespace

std::unique_ptr<SyncClock> EventLoopClock() { return std::make_unique<EventLoopTimer>(); }

AutoSync::AutoSync(AutoSyncHost host, SyncServices services, std::unique_ptr<SyncClock> clock, SyncRunner run)
    : host_(std::move(host)), services_(std::move(services)), clock_(std::move(clock)),
      run_(run ? std::move(run) : SyncRunner(SyncFolder)) {
  if (!services_.passwords) services_.passwords = MakeSecretServiceStore();
  if (!services_.connect)
    services_.connect = [](const HttpSettings& s) -> std::unique_ptr<DavTransport> {
      return std::make_unique<CurlTransport>(s);
    };
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &AutoSync::MayWrite);
}

AutoSync::~AutoSync() { Stop(); }

void AutoSync::Start() { Plan(kStartDelay); }

void AutoSync::Changed() {
  if (Running()) changedMeanwhile_ = true;  // the next one follows this one
  else Plan(kAfterChangeDelay);
}

void AutoSync::Replan() {
  if (!Running()) PlanInterval();
}

void AutoSync::Plan(std::chrono::milliseconds delay) {
  if (!stopped_) clock_->CallAfter(delay, [this] { Launch(); });
}

void AutoSync::PlanInterval() {
  std::optional<SyncState> state;
  try {
    state = ReadSyncState(host_.files);
  } catch (...) {
    state.reset();  // a damaged state is told by the next sync
  }
  // Not set up, or turned off: looked at again as often as a sync would be by default, for
  // another window or the command line may set it up or turn it on meanwhile.
  const bool on = state && state->autoSyncMinutes > 0;
  Plan(std::chrono::minutes(on ? state->autoSyncMinutes : kDefaultAutoSyncMinutes));
}

void AutoSync::Stop() {
  stopped_ = true;
  clock_->Cancel();
  retry_.stop();
  if (current_) {
    current_->stop = true;  // the request under way is given up
    std::lock_guard lock(current_->mutex);
    current_->gate = Run::Gate::Shut;
    current_->changed.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  current_.reset();
  before_.reset();
  afterRun_.clear();
}

void AutoSync::AfterRun(std::function<void()> then) {
  if (Running()) afterRun_.push_back(std::move(then));
  else then();
}

void AutoSync::Launch() {
  // During a sync by hand, which plans the next one when it ends (Replan).
  if (stopped_ || Running() || host_.syncingByHand()) return;
  std::optional<SyncState> state;
  try {
    state = ReadSyncState(host_.files);
  } catch (...) {
    Report(std::current_exception());
    return PlanInterval();
  }
  if (!state || state->autoSyncMinutes <= 0) return PlanInterval();
  std::string password;
  if (!state->user.empty()) {
    std::optional<std::string> kept = services_.passwords->Find(state->book, state->user);
    if (!kept) {
      Tell(QStringLiteral("Tolvane does not sync by itself: no password is kept for %1. Sync with F5 and tick "
                          "\"Remember the password\", or turn the automatic sync off in Sync settings.")
               .arg(QString::fromStdString(state->user)),
           QMessageBox::Information);
      PlanInterval();
      return;
    }
    password = std::move(*kept);
  }
  // What the list shows and info.dat holds is taken when the sync may write (MayWrite).
  current_ = std::make_shared<Run>();
  worker_ = std::thread([this, run = current_, state = std::move(*state), password = std::move(password),
                         connect = services_.connect, sync = run_, directory = host_.files.Directory()]() mutable {
    try {
      ContactFiles files(directory);  // the window's own stays the window thread's
      HttpSettings login;  // with the transport's own timeouts
      login.user = state.user;
      login.password = std::move(password);
      login.origins = {OriginOf(state.book)};
      login.stop = &run->stop;
      const std::unique_ptr<DavTransport> connection = connect(login);
      SyncOptions options;
      options.waitToWrite = [this, &run = *run] { return WaitToWrite(run); };
      run->report = sync(files, state, *connection, options);
    } catch (...) {
      run->failure = std::current_exception();
    }
    QMetaObject::invokeMethod(this, &AutoSync::Finished, Qt::QueuedConnection);
  });
}

bool AutoSync::WaitToWrite(Run& run) {
  std::unique_lock lock(run.mutex);
  if (run.gate == Run::Gate::Closed) {
    run.gate = Run::Gate::Asked;
    QMetaObject::invokeMethod(this, &AutoSync::MayWrite, Qt::QueuedConnection);
  }
  run.changed.wait(lock, [&run] { return run.gate == Run::Gate::Open || run.gate == Run::Gate::Shut; });
  return run.gate == Run::Gate::Open;
}

void AutoSync::MayWrite() {
  if (!current_ || stopped_) return;
  {
    std::lock_guard lock(current_->mutex);
    if (current_->gate != Run::Gate::Asked) return;
  }
  if (host_.busy()) {
    retry_.start();  // a dialog closes without telling anyone
    return;
  }
  selected_ = host_.selected();
  try {
    before_ = ReadAllRecordTexts(host_.files);
  } catch (...) {
    before_.reset();
  }
  std::lock_guard lock(current_->mutex);
  current_->gate = Run::Gate::Open;
  current_->changed.notify_all();
}

void AutoSync::Settle() {
  const auto writing = [this] {
    if (!current_) return false;
    std::lock_guard lock(current_->mutex);
    return current_->gate == Run::Gate::Open;
  };
  // Only the sync's own end is awaited here: no click starts another command meanwhile.
  while (writing()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void AutoSync::Finished() {
  if (!current_) return;  // stopped since
  worker_.join();
  const std::shared_ptr<Run> run = std::move(current_);
  retry_.stop();
  if (run->failure) Report(run->failure);
  else TakeIn(run->report);
  before_.reset();
  if (std::exchange(changedMeanwhile_, false)) Plan(kAfterChangeDelay);
  else PlanInterval();
  for (const auto& then : std::exchange(afterRun_, {})) then();
}

void AutoSync::TakeIn(const SyncReport& report) {
  told_.clear();  // gone through: a failure later is news again
  try {
    if (!StillAsSeen(host_.files)) {
      LoadIndex(host_.files, host_.index);
      std::size_t follow = 0;
      if (before_) {
        const AllRecordTexts after = ReadAllRecordTexts(host_.files);
        follow = FollowRecord(*before_, after, selected_);
        if (auto change = ChangeBetween(*before_, after, ChangeKind::Sync))
          Remember(CommandContext{host_.owner, host_.files, host_.index, -1, host_.history}, std::move(*change));
      }
      host_.shown(follow);
    }
  } catch (...) {
    Report(std::current_exception());
    return;
  }
  if (!report.conflicts.empty() || !report.refused.empty()) SyncReportWindow(host_.owner, report).exec();
}

void AutoSync::Report(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SyncStopped&) {
    // Stopped to let the window close: the next sync finishes the work.
  } catch (const SyncError& error) {
    Tell(SyncFailedText(Sentence(error.what())), QMessageBox::Critical);
  } catch (...) {
    Tell(ErrorText(failure, {.namesFiles = true, .changing = true}), QMessageBox::Critical);
  }
}

void AutoSync::Tell(const QString& text, QMessageBox::Icon icon) {
  if (text == told_ || stopped_) return;
  told_ = text;
  ShowMessageBox(host_.owner, icon, text);
}

}  // namespace tolvane
