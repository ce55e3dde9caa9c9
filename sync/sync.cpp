#include "sync/sync.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <set>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/folder_lock.h"
#include "contacts/record_lines.h"
#include "contacts/record_walk.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "exchange/dates.h"
#include "sync/card_record.h"
#include "sync/dav_client.h"
#include "sync/sync_error.h"
#include "sync/sync_plan.h"
#include "sync/url.h"

namespace tolvane {
namespace {

// The plan is made again after the server's actions; a card that keeps changing under us, or
// a file that keeps changing, is left for the next sync after this many.
constexpr int kRounds = 5;
constexpr int kAttempts = 4;  // new names tried for a new card

std::string RandomUid() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  const std::string a = Hex(engine()), b = Hex(engine());
  return a.substr(0, 8) + "-" + a.substr(8, 4) + "-" + a.substr(12, 4) + "-" + b.substr(0, 4) +
         "-" + b.substr(4, 12);
}

std::string LocalTime() { return LocalNow("%Y-%m-%d %H:%M"); }

// One sync of a folder at a time, held for the whole run: two at once would both send a new
// record. Add, Edit and Delete take the folder's lock and never wait for this one.
class SyncLock {
 public:
  explicit SyncLock(const ContactFiles& files) {
    const int r = lock_.Acquire(files.Directory() + "/" + kSyncLockFileName, LockKind::Exclusive, files.lockWait);
    if (r == -EAGAIN) throw SyncError("another sync of this folder is running; this one changed nothing");
    // A folder that cannot be written holds no sync that could collide with this one.
    if (r != 0 && r != -EACCES && r != -EROFS && r != -EPERM) Check(r, files.Directory() + "/" + kSyncLockFileName);
  }

 private:
  FolderLock lock_;
};

class SyncRun {
 public:
  SyncRun(ContactFiles& files, SyncState& state, DavTransport& t, const SyncOptions& options)
      : files_(files), given_(state), state_(state), dav_(t, {OriginOf(state.book)}), options_(options), book_(state.book),
        bookPath_(PathOfUrl(state.book)), now_(options.now ? options.now() : LocalTime()) {}

  SyncReport Run() {
    RequireSafeUrl(book_);
    const SyncLock one(files_);
    const SyncState before = state_;  // as info.syn holds it, unless another sync wrote it
    List();
    for (int round = 0;; ++round) {
      const bool last = round + 1 >= kRounds;
      const FileStamp read = ReadShared();
      SyncPlan plan = Plan(false);
      if (options_.dryRun) return Finished(plan, plan.report);
      // The server first, with no lock held; then the plan is made again from what it now holds.
      if (plan.HasServerActions() && !last) {
        Act(plan);
        Refresh();
        continue;
      }
      if (plan.HasServerActions()) plan = Plan(true);
      if (options_.waitToWrite && !options_.waitToWrite()) throw SyncStopped();
      WriteTransaction write(files_, WriteRulesFrom(read));
      if (const auto now = ReadSyncState(files_)) {
        if (!SameCards(*now, before)) throw SyncError("another sync of this folder ran meanwhile: sync again");
        // Sync settings... may have changed these meanwhile: the file's are kept.
        state_.user = now->user;
        state_.passwordCommand = now->passwordCommand;
        state_.autoSyncMinutes = now->autoSyncMinutes;
      }
      if (write.fileChanged()) {  // a window's change made meanwhile: planned again under the lock
        locals_.clear();
        ReadLocal();
        plan = PlanSync(Input(last));
        if (!last && (!plan.fetch.empty() || plan.HasServerActions())) continue;
        if (!plan.fetch.empty()) plan = PlanSync(Input(true));
      }
      WriteLocal(write, plan);
      given_ = state_;
      return Finished(plan, done_);
    }
  }

 private:
  PlanInput Input(bool defer) const { return {state_, locals_, view_, options_.forceDelete, defer, now_}; }

  // The plan, once the cards it needs are fetched.
  SyncPlan Plan(bool defer) {
    for (;;) {
      SyncPlan plan = PlanSync(Input(defer));
      if (plan.fetch.empty()) return plan;
      Fetch(plan.fetch);
    }
  }

  // The report: what was sent and deleted there as it was done, the rest as the plan written
  // says.
  SyncReport Finished(SyncPlan& plan, SyncReport server) {
    SyncReport report = std::move(plan.report);
    report.sent = std::move(server.sent);
    report.deletedThere = std::move(server.deletedThere);
    for (const std::string& href : dav_.outside())
      report.refused.push_back({ShownUrl(href), "its address lies outside the address book; nothing is sent there"});
    return report;
  }

  // The server's cards and their ETags: what changed since the last sync, or all of them.
  void List() {
    if (!state_.syncToken.empty()) {
      if (auto delta = dav_.ChangesSince(book_, state_.syncToken)) {
        for (const CardState& c : state_.cards) view_.etags[c.href] = c.etag;
        Apply(*delta);
        return;
      }
    }
    ListAll();
  }
  void ListAll() {
    Listing listing = dav_.List(book_);
    view_.etags.clear();
    for (CardEtag& c : listing.cards) view_.etags[c.href] = std::move(c.etag);
    token_ = listing.syncToken;
  }
  void Apply(SyncDelta& delta) {
    for (const std::string& href : delta.removed) view_.etags.erase(href);
    for (CardEtag& c : delta.changed) view_.etags[c.href] = std::move(c.etag);
    token_ = delta.syncToken;
  }

  // After our own changes: the token then covers them, so that a server that tells changes by
  // comparing what it held at two tokens reports a later deletion of a card we made. What
  // another device changed meanwhile comes in with it, and the ETags that our PUTs' answers
  // left out are learnt.
  void Refresh() {
    if (!token_.empty()) {
      if (auto delta = dav_.ChangesSince(book_, token_)) Apply(*delta);
      else ListAll();
    }
    std::vector<std::string> unknown(noEtag_.begin(), noEtag_.end());
    noEtag_.clear();
    if (unknown.empty()) return;
    std::map<std::string, std::string> sent;
    for (const std::string& href : unknown)
      if (const ServerCard* c = Known(href); c && c->stored) sent[href] = ContactKey(*c->stored);
    Fetch(unknown);
    for (CardState& c : state_.cards) {
      const auto it = sent.find(c.href);
      const ServerCard* now = it == sent.end() ? nullptr : view_.Fetched(c.href);
      // Another device's change since our PUT keeps the line without an ETag: compared by
      // content next time.
      if (now && now->stored && ContactKey(*now->stored) == it->second) c.etag = now->etag;
    }
  }
  const ServerCard* Known(const std::string& href) const {
    const auto it = view_.cards.find(href);
    return it == view_.cards.end() ? nullptr : &it->second;
  }

  void Fetch(const std::vector<std::string>& hrefs) {
    std::set<std::string> missing(hrefs.begin(), hrefs.end());
    for (FetchedCard& f : dav_.Fetch(book_, hrefs)) {
      missing.erase(f.href);
      view_.etags[f.href] = f.etag;
      view_.cards[f.href] = CardOf(std::move(f.etag), std::move(f.text));
    }
    for (const std::string& href : missing) view_.etags.erase(href);  // gone since the listing
  }

  // What the server now holds at `href`: what we sent.
  void Sent(const std::string& href, const std::string& etag, const std::string& text) {
    view_.etags[href] = etag;
    view_.cards[href] = CardOf(etag, text);
    if (etag.empty()) noEtag_.insert(href);
  }
  // `card` as a sync that ended now would leave it: at the record `local`, with `etag`.
  CardState Synced(CardState card, const std::string& etag, std::size_t local) const {
    const LocalRecord& l = locals_[local];
    card.etag = etag;
    card.hash = l.hash;
    card.ordinal = l.ordinal;
    card.digit = l.digit;
    card.fields = FieldSignature(*l.record);
    return card;
  }

  // The server's actions of `plan`, each done made part of the state and of what the server
  // holds; one refused (412, 404) leaves the card to be fetched again and planned again.
  void Act(const SyncPlan& plan) {
    std::vector<DavClient::CardPut> puts;
    std::vector<const SyncAction*> of;
    std::vector<std::string> uids;
    for (const SyncAction& a : plan.actions) {
      if (a.kind == SyncAction::Kind::DeleteThere || !a.OnServer()) continue;
      std::string uid, href = a.href, text = a.text;
      if (a.kind == SyncAction::Kind::SendNew) {
        uid = RandomUid();
        href = bookPath_ + uid + ".vcf";
        text = NewCardText(*locals_[a.local].record, uid);
      }
      puts.push_back({href, text, a.ifMatch});
      of.push_back(&a);
      uids.push_back(uid);
    }
    std::vector<std::string> again;
    std::set<int> deleted;
    for (int attempt = 0; !puts.empty(); ++attempt) {
      const std::size_t base = sentCount_;
      const std::size_t total = puts.size();
      const std::vector<WriteResult> results = dav_.PutAll(book_, puts, [&](std::size_t n) {
        if (options_.sending) options_.sending(base + n, base + total);
      });
      std::vector<DavClient::CardPut> retry;
      std::vector<const SyncAction*> retryOf;
      std::vector<std::string> retryUids;
      for (std::size_t i = 0; i < results.size(); ++i) {
        const SyncAction& a = *of[i];
        const WriteResult& r = results[i];
        if (r.kind == WriteResult::Kind::Done) {
          Sent(puts[i].href, r.etag, puts[i].card);
          if (a.kind == SyncAction::Kind::Send) {
            CardState& c = state_.cards[static_cast<std::size_t>(a.entry)];
            c = Synced(c, r.etag, a.local);
          } else if (a.kind == SyncAction::Kind::SendNew) {
            state_.cards.push_back(Synced({puts[i].href, {}, uids[i]}, r.etag, a.local));
          }
          if (a.kind != SyncAction::Kind::SendCopy) done_.sent.push_back({a.name, {}});
          ++sentCount_;
        } else if (a.kind == SyncAction::Kind::SendNew) {  // the name is taken: another one
          if (attempt + 1 >= kAttempts) throw SyncError("the server refused every new name for a card");
          const std::string uid = RandomUid();
          retry.push_back({bookPath_ + uid + ".vcf", NewCardText(*locals_[a.local].record, uid), {}});
          retryOf.push_back(&a);
          retryUids.push_back(uid);
        } else if (r.kind == WriteResult::Kind::Gone) {
          view_.etags.erase(puts[i].href);
        } else {
          again.push_back(puts[i].href);
        }
      }
      puts = std::move(retry);
      of = std::move(retryOf);
      uids = std::move(retryUids);
    }
    for (const SyncAction& a : plan.actions) {
      if (a.kind != SyncAction::Kind::DeleteThere) continue;
      const WriteResult r = dav_.Delete(book_, a.href, a.ifMatch);
      if (r.kind == WriteResult::Kind::Changed) {
        again.push_back(a.href);
        continue;
      }
      view_.etags.erase(a.href);
      deleted.insert(a.entry);
      done_.deletedThere.push_back({a.name, {}});
    }
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it)
      state_.cards.erase(state_.cards.begin() + *it);
    if (!again.empty()) Fetch(again);
  }

  // The sync goes on whatever info.dat holds, reading it again when it changed since `read`.
  // The index does not follow its writes: the caller loads it again. A dry run puts back no
  // unfinished append either.
  WriteRules WriteRulesFrom(std::optional<FileStamp> read) const {
    return {IfChanged::GoOn, read, false, !options_.dryRun};
  }

  // info.dat under the folder's shared lock, so that no writer is half-way: the stamp of the
  // file read. An append that a killed writer left unfinished is put back first, under the
  // exclusive lock.
  FileStamp ReadShared() {
    FileInfo info;
    if (Fs().StatPath(JournalPathOf(files_.DataPath()), &info) == 0) return Locked([&] { ReadLocal(); });
    const LockScope lock(files_, LockKind::Shared);
    const int r = Fs().StatPath(files_.DataPath(), &info);
    ReadLocal();
    return r == 0 ? FileStamp::Of(info) : FileStamp{};
  }

  // Under the exclusive lock for as long as it takes to read, so that an unfinished append is
  // put back before the read: the stamp of the file read.
  template <typename Work>
  FileStamp Locked(Work work) {
    const WriteTransaction look(files_, WriteRulesFrom(std::nullopt));
    work();
    return look.stamp();
  }

  static bool SameCards(const SyncState& a, const SyncState& b) {
    const auto same = [](const CardState& x, const CardState& y) {
      return x.href == y.href && x.etag == y.etag && x.hash == y.hash && x.ordinal == y.ordinal;
    };
    return a.syncToken == b.syncToken &&
           std::equal(a.cards.begin(), a.cards.end(), b.cards.begin(), b.cards.end(), same);
  }

  void ReadLocal() {
    locals_.clear();
    FileInfo info;
    const int r = Fs().StatPath(files_.DataPath(), &info);
    if (r == -ENOENT) return;
    Check(r, files_.DataPath());
    WalkRecords(files_, [&](std::size_t k, char digit, const Record* record) {
      locals_.push_back(LocalOf(k, digit, record));
    });
  }

  // One rewrite, one append, then the state, all under the transaction's lock. The rewrite
  // leaves info.bak alone: it holds the file as it was before the user's last Delete or Edit.
  void WriteLocal(WriteTransaction& write, const SyncPlan& plan) {
    std::map<std::size_t, std::optional<Record>> replaced;
    std::vector<Record> appends;
    for (const SyncAction& a : plan.actions) {
      if (a.kind == SyncAction::Kind::Take) replaced[locals_[a.local].ordinal] = a.record;
      if (a.kind == SyncAction::Kind::DeleteHere) replaced[locals_[a.local].ordinal] = std::nullopt;
      if (a.kind == SyncAction::Kind::AddHere) appends.push_back(a.record);
    }
    for (const auto& [k, record] : replaced)
      if (record) RequireStorable(*record);
    for (const Record& r : appends) RequireStorable(r);
    if (!replaced.empty()) write.Rewrite(replaced, {IndexCheck(locals_.size()), true, false});
    if (!appends.empty()) {
      write.CreateIfMissing();
      write.Append(appends);
    }
    // The places of the records in the new file.
    std::vector<std::size_t> place(locals_.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < locals_.size(); ++i) {
      const auto it = replaced.find(locals_[i].ordinal);
      if (it == replaced.end() || it->second) place[i] = ++n;
    }
    state_.cards.clear();
    for (const PlannedCard& p : plan.cards) {
      CardState c = p.card;
      if (p.local != SIZE_MAX) c.ordinal = place[p.local];
      else if (p.appended != SIZE_MAX) c.ordinal = n + 1 + p.appended;
      else if (!c.digit) c.hash = 0, c.ordinal = 0;
      state_.cards.push_back(std::move(c));
    }
    state_.syncToken = token_;
    WriteSyncState(files_, state_);
  }

  ContactFiles& files_;
  SyncState& given_;  // the caller's, updated once the state is written
  SyncState state_;   // as the run advances it
  DavClient dav_;
  const SyncOptions& options_;
  const std::string book_, bookPath_, now_;
  ServerView view_;
  std::string token_;
  std::vector<LocalRecord> locals_;
  std::set<std::string> noEtag_;  // cards sent whose answer gave no ETag
  std::size_t sentCount_ = 0;
  SyncReport done_;  // sent and deleted there
};

}  // namespace

Emptied EmptiedSide(const LastSyncLeft& left) {
  if (left.records > 0 && left.recordsHere == 0 && left.cardsThere > 0) return Emptied::Here;
  if (left.cards > 0 && left.cardsThere == 0 && left.recordsHere > 0) return Emptied::There;
  return Emptied::No;
}

std::string ConflictLine(const std::string& when) {
  return "Conflict copy (" + when + "): changed here while the server's copy changed too";
}

SyncReport SyncFolder(ContactFiles& files, SyncState& state, DavTransport& transport,
                   const SyncOptions& options) {
  return SyncRun(files, state, transport, options).Run();
}

}  // namespace tolvane
