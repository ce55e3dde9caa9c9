#include "commands/sync_commands.h"

#include "commands/message_box.h"
#include "commands/sync_progress.h"
#include "commands/sync_report.h"
#include "commands/sync_window.h"
#include "contacts/record_texts.h"
#include "entries/change_between.h"
#include "index/load_index.h"
#include "sync/sync_error.h"
#include "sync/sync_setup.h"
#include "sync/url.h"

namespace tolvane {
namespace {

class Cancelled : public SyncError {
 public:
  Cancelled() : SyncError("cancelled") {}
};

// The connection as the sync sees it: stopped once Cancel was clicked (the request under way
// is given up by the transport), each request counted, and a refused login noted.
class WatchedTransport : public DavTransport {
 public:
  WatchedTransport(DavTransport& inner, SyncProgress& progress) : inner_(inner), progress_(progress) {}
  Response Send(const Request& request) override {
    return std::move(SendAll(std::span<const Request>(&request, 1)).front());
  }
  std::vector<Response> SendAll(std::span<const Request> requests) override {
    if (progress_.cancelled) throw Cancelled();
    std::vector<Response> answers;
    try {
      answers = inner_.SendAll(requests);
    } catch (const SyncError&) {
      if (progress_.cancelled) throw Cancelled();
      throw;
    }
    progress_.requests += answers.size();
    for (const Response& a : answers)
      if (a.status == 401) refused_ = true;
    return answers;
  }
  bool refused() const { return refused_; }

 private:
  DavTransport& inner_;
  SyncProgress& progress_;
  bool refused_ = false;
};

// How a piece of work on the server ended.
struct Outcome {
  // Emptied: the sync would have emptied a side (nothing changed); Moved: the server sent us
  // to another one (at setup, an https one the user may take).
  enum class Kind { Done, Cancelled, Refused, Failed, Emptied, Moved } kind = Kind::Done;
  QString text;        // for Failed, Emptied and Moved
  std::string origin{};  // for Moved: the other server
  std::string from{};    // for Moved: the address that sent us there
};

// A question with Yes and No, No the default (Enter or Escape answers No); true for Yes.
bool AskYesNo(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tolvane"), text, QMessageBox::Yes | QMessageBox::No, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  StyleMessageBox(box);
  return box.exec() == QMessageBox::Yes;
}

class SyncRun {
 public:
  SyncRun(const CommandContext& c, const SyncServices& services)
      : c_(c),
        store_(services.passwords ? services.passwords : std::shared_ptr<PasswordStore>(MakeSecretServiceStore())),
        connect_(services.connect ? services.connect : [](const HttpSettings& s) -> std::unique_ptr<DavTransport> {
          return std::make_unique<CurlTransport>(s);
        }) {}

  bool Run() {
    std::optional<SyncState> state = ReadSyncState(c_.files);
    if (!state) {
      SyncSetupWindow window(c_.owner);
      if (!(state = SetUp(window, nullptr))) return false;
    }
    if (!passwordKnown_ && !FindPassword(*state, {})) return false;
    // What info.dat holds before, for the window's history: the sync's change is undone as one.
    std::optional<AllRecordTexts> before;
    if (c_.history) before = ReadAllRecordTexts(c_.files);
    SyncReport report;
    SyncOptions options;
    options.sending = [this](std::size_t sent, std::size_t total) {
      progress_->toSend = total;
      progress_->sent = sent;
    };
    for (;;) {
      const Outcome o = OnServer(QStringLiteral("Syncing with %1\u2026").arg(QString::fromStdString(state->book)),
                                 state->user, {OriginOf(state->book)},
                                 [&](DavTransport& t) { report = SyncFolder(c_.files, *state, t, options); });
      if (o.kind == Outcome::Kind::Cancelled) return false;
      if (o.kind == Outcome::Kind::Emptied) {
        if (!AskYesNo(c_.owner, o.text)) return false;
        options.forceDelete = true;
        continue;
      }
      if (o.kind == Outcome::Kind::Failed || o.kind == Outcome::Kind::Moved) {
        ShowMessageBox(c_.owner, QMessageBox::Critical, SyncFailedText(o.text));
        return false;
      }
      if (o.kind == Outcome::Kind::Done) break;
      if (fromStore_) store_->Forget(state->book, state->user);
      if (!FindPassword(*state, QStringLiteral("The server refused the password."))) return false;
    }
    KeepPassword(state->book, state->user);
    LoadIndex(c_.files, c_.index);
    if (before) {
      if (auto change = ChangeBetween(*before, ReadAllRecordTexts(c_.files), ChangeKind::Sync))
        Remember(c_, std::move(*change));
    }
    SyncReportWindow(c_.owner, report).exec();
    return true;
  }

  // Sync settings: the setup window on what the folder has. Another address, user or book is
  // looked for as at setup (another book starts afresh); the interval alone is just kept.
  bool Settings() {
    const std::optional<SyncState> now = ReadSyncState(c_.files);
    if (!now) return false;
    SyncSetupWindow window(c_.owner, &*now);
    return SetUp(window, &*now).has_value();
  }

 private:
  // The setup window until the server has shown one address book, then the interval kept;
  // nothing after Cancel. With `now` (the settings), fields that still name its book change
  // only the interval, and the password kept for it stands for an empty one.
  std::optional<SyncState> SetUp(SyncSetupWindow& window, const SyncState* now) {
    std::string movedFrom, movedTo;  // the address whose move to another server the user took
    for (;;) {
      if (window.exec() != QDialog::Accepted) return std::nullopt;
      if (now && window.SameBook(*now)) {
        SetAutoSyncMinutes(c_.files, window.minutes());
        return ReadSyncState(c_.files);
      }
      // A login in the address is used when the fields leave it out, and never kept.
      const UrlLogin given = SplitLogin(window.address());
      password_ = window.password().empty() ? given.password : window.password();
      remember_ = window.remember();
      fromStore_ = false;
      if (now && password_.empty() && !now->user.empty()) {
        if (auto kept = store_->Find(now->book, now->user)) password_ = std::move(*kept);
      }
      Discovery found;
      SetupRequest request{given.url, window.user().empty() ? given.user : window.user(), window.book(), {},
                           given.url == movedFrom ? movedTo : std::string()};
      Outcome o;
      for (;;) {
        o = OnServer(QStringLiteral("Looking for the address book at %1\u2026").arg(QString::fromStdString(request.url)),
                     request.user, SetupOrigins(request),
                     [&](DavTransport& t) { found = SetUpSync(c_.files, t, request); });
        if (o.kind != Outcome::Kind::Moved || !request.movedTo.empty()) break;
        const QString question =
            QStringLiteral("%1 sends the address book to another server:\n\n%2\n\nUse that server for this "
                           "address book, and send it the user name and password?")
                .arg(QString::fromStdString(o.from), QString::fromStdString(o.origin));
        if (!AskYesNo(&window, question)) break;
        request.movedTo = movedTo = o.origin;
        movedFrom = request.url;
      }
      if (o.kind == Outcome::Kind::Moved) {
        window.SetMessage(QStringLiteral("The address book is on another server (%1), which was not taken.")
                              .arg(QString::fromStdString(o.origin)));
        continue;
      }
      if (o.kind == Outcome::Kind::Cancelled) return std::nullopt;
      if (o.kind == Outcome::Kind::Refused) {
        window.SetMessage(QStringLiteral("The server refused the user name or the password."));
        continue;
      }
      if (o.kind == Outcome::Kind::Failed) {
        window.SetMessage(o.text);
        continue;
      }
      if (found.chosen.empty()) {
        window.SetBooks(found.books);
        window.SetMessage(QStringLiteral("The server has several address books: choose one."));
        continue;
      }
      passwordKnown_ = true;
      KeepPassword(found.chosen, request.user);
      SetAutoSyncMinutes(c_.files, window.minutes());
      return ReadSyncState(c_.files);
    }
  }

  // The password kept for the book, or else asked (with `why` the question is asked again).
  bool FindPassword(const SyncState& state, const QString& why) {
    fromStore_ = false;
    if (state.user.empty()) return true;
    if (why.isEmpty()) {
      if (auto kept = store_->Find(state.book, state.user)) {
        password_ = std::move(*kept);
        fromStore_ = true;
        return true;
      }
    }
    SyncPasswordWindow window(c_.owner, state.user, state.book);
    window.SetMessage(why);
    if (window.exec() != QDialog::Accepted) return false;
    password_ = window.password();
    remember_ = window.remember();
    return true;
  }

  // Once the server has taken the password: kept when the user asked for it.
  void KeepPassword(const std::string& book, const std::string& user) {
    if (!remember_ || fromStore_ || user.empty()) return;
    remember_ = false;
    std::string why;
    if (!store_->Keep(book, user, password_, why))
      ShowMessageBox(c_.owner, QMessageBox::Information,
                     QStringLiteral("The password cannot be kept: %1. The sync goes on without it.")
                         .arg(QString::fromStdString(why)));
  }

  // `work` on another thread behind the progress window. What is not the server's fault
  // (the file, the lock) is raised again here.
  Outcome OnServer(const QString& text, const std::string& user, std::vector<std::string> origins,
                   const std::function<void(DavTransport&)>& work) {
    SyncProgress progress;
    progress_ = &progress;
    SyncProgressWindow window(c_.owner, text, progress);
    bool refused = false;
    try {
      window.Run([&] {
        HttpSettings login;  // with the transport's own timeouts
        login.user = user;
        login.password = password_;
        login.origins = origins;
        login.stop = &progress.cancelled;
        const std::unique_ptr<DavTransport> connection = connect_(login);
        WatchedTransport watched(*connection, progress);
        try {
          work(watched);
        } catch (const SyncError&) {
          refused = watched.refused();
          throw;
        }
      });
    } catch (const Cancelled&) {
      return {Outcome::Kind::Cancelled, {}};
    } catch (const WouldEmpty& empty) {
      const bool here = empty.side() == WouldEmpty::Side::Here;
      return {Outcome::Kind::Emptied,
              Sentence(empty.what()) + (here ? QStringLiteral("\n\nDelete them on the server too?")
                                             : QStringLiteral("\n\nDelete them here too?")),
};
    } catch (const MovedElsewhere& moved) {
      return {Outcome::Kind::Moved, Sentence(moved.what()), moved.origin(), moved.from()};
    } catch (const SyncError& error) {
      if (refused && !user.empty()) return {Outcome::Kind::Refused, {}};  // without a user: told as it is
      return {Outcome::Kind::Failed, Sentence(error.what())};
    }
    return {};
  }

  const CommandContext& c_;
  std::shared_ptr<PasswordStore> store_;
  std::function<std::unique_ptr<DavTransport>(const HttpSettings&)> connect_;
  std::string password_;
  bool remember_ = false, fromStore_ = false, passwordKnown_ = false;
  SyncProgress* progress_ = nullptr;  // of the work under way on the server
};

}  // namespace

QString SyncFailedText(const QString& why) {
  return QStringLiteral("The sync stopped: %1\ninfo.dat is as it was; the next sync finishes the work.").arg(why);
}

bool SyncCommand(const CommandContext& c, const SyncServices& services) { return SyncRun(c, services).Run(); }

bool SyncSettingsCommand(const CommandContext& c, const SyncServices& services) {
  return SyncRun(c, services).Settings();
}

}  // namespace tolvane
