#include "sync/sync.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "contacts/file_error.h"
#include "contacts/record_lines.h"
#include "contacts/record_walk.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "exchange/dates.h"
#include "sync/card_record.h"
#include "sync/dav_client.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

constexpr int kAttempts = 4;  // a card that keeps changing under us is left for the next sync

struct Local {
  std::size_t ordinal;
  char digit;
  std::optional<Record> record;  // nothing for a record of no known kind: never synced
  std::uint64_t hash = 0;
  int entry = -1;        // the state's card it is paired with
  bool claimed = false;  // dealt with
};

// A card as fetched: its text, and the record the file would hold for it.
struct Card {
  std::string etag, text;
  std::optional<VCard> card;
  std::optional<Record> stored;
  std::string why;  // when it cannot be stored
  bool claimed = false;
};

// Where a contact's record is after the sync: a record of info.dat kept or replaced, or
// appended.
struct Final {
  CardState card;
  bool appended;
  std::size_t at;  // the local record's index, or the append's
};

std::string Hex(std::uint64_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 15];
  return s;
}

std::string RandomUid() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  const std::string a = Hex(engine()), b = Hex(engine());
  return a.substr(0, 8) + "-" + a.substr(8, 4) + "-" + a.substr(12, 4) + "-" + b.substr(0, 4) +
         "-" + b.substr(4, 12);
}

std::string LocalTime() { return LocalNow("%Y-%m-%d %H:%M"); }

std::uint64_t HashOf(const Record& r) { return RecordHash(EncodeRecord(r)); }

class SyncRun {
 public:
  SyncRun(ContactFiles& files, SyncState& state, DavTransport& t, const SyncOptions& options)
      : files_(files), state_(state), dav_(t, {OriginOf(state.book)}), options_(options), book_(state.book),
        bookPath_(PathOfUrl(state.book)) {
    for (const CardState& c : state_.cards) tracked_.insert(c.href);
  }

  SyncReport Run() {
    RequireSafeUrl(book_);
    // The folder is locked to be read, and again for the sends and the writes, but not while
    // the server is asked what it holds: a window's change made meanwhile is read again then.
    const FileStamp read = Locked([&] { ReadLocal(); });
    List();
    FetchNeeded();  // what changed there, and what is new: before the pairing, which reads them
    Pair();
    RequireNoSideEmptied();
    FetchNeeded();  // the cards that changes here are to be put into
    WriteTransaction write(files_, WriteRulesFrom(read));
    if (const auto now = ReadSyncState(files_); now && !SameCards(*now, state_))
      throw SyncError("another sync of this folder ran meanwhile: sync again");
    if (write.fileChanged()) {
      locals_.clear();
      ReadLocal();
      Pair();
      RequireNoSideEmptied();
      FetchNeeded();
    }
    for (std::size_t e = 0; e < state_.cards.size(); ++e) Settle(e);
    SendNew();
    ReceiveNew();
    for (const std::string& href : dav_.outside())
      report_.refused.push_back({ShownUrl(href), "its address lies outside the address book; nothing is sent there"});
    if (!options_.dryRun) WriteLocal(write);
    return std::move(report_);
  }

 private:
  // Once paired: unless told to, no sync deletes every contact of the last sync on one side.
  // A record is still here when it was found by its bytes or by a field it kept: one paired
  // by its place alone may be another contact written where an emptied file's were.
  void RequireNoSideEmptied() const {
    LastSyncLeft left{0, 0, state_.cards.size(), 0};
    for (std::size_t e = 0; e < state_.cards.size(); ++e) {
      const CardState& c = state_.cards[e];
      if (c.digit) ++left.records, left.recordsHere += entryLocal_[e] >= 0 && !byPlace_[e];
      left.cardsThere += server_.count(c.href);
    }
    const Emptied side = EmptiedSide(left);
    if (side == Emptied::No || options_.forceDelete) return;
    if (side == Emptied::Here)
      throw WouldEmpty(WouldEmpty::Side::Here,
                       "every contact of the last sync (" + std::to_string(left.records) +
                           ") is gone from info.dat; nothing was changed on either side");
    throw WouldEmpty(WouldEmpty::Side::There,
                     "every card of the last sync (" + std::to_string(left.cards) + ") is gone from the address book " +
                         book_ + "; nothing was changed on either side");
  }

  // The server's cards and their ETags: what changed since the last sync, or all of them.
  void List() {
    if (!state_.syncToken.empty()) {
      if (auto delta = dav_.ChangesSince(book_, state_.syncToken)) {
        for (const CardState& c : state_.cards) server_[c.href] = c.etag;
        for (const std::string& href : delta->removed) server_.erase(href);
        for (CardEtag& c : delta->changed) server_[c.href] = std::move(c.etag);
        token_ = delta->syncToken;
        return;
      }
    }
    Listing listing = dav_.List(book_);
    for (CardEtag& c : listing.cards) server_[c.href] = std::move(c.etag);
    token_ = listing.syncToken;
  }

  // The sync goes on whatever info.dat holds, reading it again when it changed since `read`.
  // The index does not follow its writes: the caller loads it again. A dry run puts back no
  // unfinished append either.
  WriteRules WriteRulesFrom(std::optional<FileStamp> read) const {
    return {IfChanged::GoOn, read, false, !options_.dryRun};
  }

  // Under the exclusive lock, so that an unfinished append is put back before the read: the
  // stamp of the file read.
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
    FileInfo info;
    const int r = Fs().StatPath(files_.DataPath(), &info);
    if (r == -ENOENT) return;
    Check(r, files_.DataPath());
    WalkRecords(files_, [&](std::size_t k, char digit, const Record* record) {
      Local l{k, digit, {}, 0};
      if (record) {
        l.record = *record;
        l.hash = HashOf(*record);
      }
      locals_.push_back(std::move(l));
    });
  }

  // Each record of the last sync is found again by its hash. A changed one lies between those
  // found, as records keep their order: among the cards of that stretch it is paired with the
  // one of its kind whose record shared the most fields with it, so that a record deleted
  // beside it does not take its card.
  void Pair() {
    std::map<std::uint64_t, std::deque<int>> byHash;
    std::set<std::pair<std::size_t, int>> unpaired;  // (ordinal then, entry)
    for (std::size_t e = 0; e < state_.cards.size(); ++e) {
      const CardState& c = state_.cards[e];
      if (!c.digit) continue;
      byHash[c.hash].push_back(static_cast<int>(e));
      unpaired.insert({c.ordinal, static_cast<int>(e)});
    }
    entryLocal_.assign(state_.cards.size(), -1);
    changed_.assign(state_.cards.size(), false);
    byPlace_.assign(state_.cards.size(), false);
    for (std::size_t i = 0; i < locals_.size(); ++i) {
      Local& l = locals_[i];
      if (!l.record) continue;
      const auto it = byHash.find(l.hash);
      if (it == byHash.end() || it->second.empty()) continue;
      PairWith(i, it->second.front(), false);
      it->second.pop_front();
      unpaired.erase({OrdinalThen(l.entry), l.entry});
    }
    HoldForNewCards();
    std::size_t before = 0;
    for (std::size_t i = 0; i < locals_.size();) {
      if (locals_[i].entry >= 0) {
        before = OrdinalThen(locals_[i++].entry);
        continue;
      }
      std::size_t end = i;
      while (end < locals_.size() && locals_[end].entry < 0) ++end;
      const std::size_t after = end < locals_.size() ? OrdinalThen(locals_[end].entry) : SIZE_MAX;
      std::vector<int> stretch;
      for (auto it = unpaired.upper_bound({before, INT32_MAX}); it != unpaired.end() && it->first < after; ++it)
        stretch.push_back(it->second);
      for (const int e : PairInStretch(i, end, stretch)) unpaired.erase({OrdinalThen(e), e});
      i = end;
    }
    unpairedByKey_.clear();
    for (std::size_t i = 0; i < locals_.size(); ++i)
      if (locals_[i].record && locals_[i].entry < 0) unpairedByKey_[ContactKey(*locals_[i].record)].push_back(i);
  }

  // A record that a new card holds is that card (sent or received by a sync cut short before
  // it wrote its state) and is paired with no card of the last sync: SendAsNew finds it.
  void HoldForNewCards() {
    std::unordered_map<std::string, std::size_t> left;
    for (const auto& [href, c] : cards_)
      if (c.stored && !tracked_.count(href)) ++left[ContactKey(*c.stored)];
    held_.assign(locals_.size(), false);
    if (left.empty()) return;
    for (std::size_t i = 0; i < locals_.size(); ++i) {
      if (!locals_[i].record || locals_[i].entry >= 0) continue;
      const auto it = left.find(ContactKey(*locals_[i].record));
      if (it != left.end() && it->second > 0) --it->second, held_[i] = true;
    }
  }

  std::size_t OrdinalThen(int entry) const { return state_.cards[static_cast<std::size_t>(entry)].ordinal; }

  void PairWith(std::size_t local, int entry, bool changed) {
    locals_[local].entry = entry;
    entryLocal_[static_cast<std::size_t>(entry)] = static_cast<int>(local);
    changed_[static_cast<std::size_t>(entry)] = changed;
  }

  // The changed records [first, end) and the cards of their stretch: the entries paired.
  std::vector<int> PairInStretch(std::size_t first, std::size_t end, const std::vector<int>& stretch) {
    std::vector<int> paired;
    if (stretch.empty()) return paired;
    // The cards by each of their fields' hashes; a value that many cards share tells none apart.
    constexpr std::size_t kCommon = 64;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byField;
    for (std::size_t c = 0; c < stretch.size(); ++c) {
      const std::string& f = state_.cards[static_cast<std::size_t>(stretch[c])].fields;
      for (std::size_t at = 0; at + 4 <= f.size(); at += 4)
        if (f.compare(at, 4, "0000") != 0) byField[FieldKey(f, at)].push_back(c);
    }
    struct Match {
      std::size_t shared, local, card;
    };
    std::vector<Match> matches;
    std::unordered_map<std::size_t, std::size_t> votes;
    for (std::size_t l = first; l < end; ++l) {
      if (!locals_[l].record || held_[l]) continue;
      const std::string f = FieldSignature(*locals_[l].record);
      votes.clear();
      for (std::size_t at = 0; at + 4 <= f.size(); at += 4) {
        const auto it = f.compare(at, 4, "0000") ? byField.find(FieldKey(f, at)) : byField.end();
        if (it == byField.end() || it->second.size() > kCommon) continue;
        for (const std::size_t c : it->second) ++votes[c];
      }
      for (const auto& [c, n] : votes)
        if (state_.cards[static_cast<std::size_t>(stretch[c])].digit == locals_[l].digit)
          matches.push_back({n, l, c});
    }
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
      return a.shared != b.shared ? a.shared > b.shared : a.local != b.local ? a.local < b.local : a.card < b.card;
    });
    std::vector<bool> taken(stretch.size());
    const auto take = [&](std::size_t l, std::size_t c) {
      PairWith(l, stretch[c], true);
      taken[c] = true;
      paired.push_back(stretch[c]);
    };
    for (const Match& m : matches)
      if (locals_[m.local].entry < 0 && !taken[m.card]) take(m.local, m.card);
    // A record whose every field changed, or a state written before the fields were kept: by
    // place alone.
    for (std::size_t l = first; l < end; ++l) {
      if (!locals_[l].record || locals_[l].entry >= 0 || held_[l]) continue;
      for (std::size_t c = 0; c < stretch.size(); ++c) {
        if (taken[c] || state_.cards[static_cast<std::size_t>(stretch[c])].digit != locals_[l].digit) continue;
        take(l, c);
        byPlace_[static_cast<std::size_t>(stretch[c])] = true;
        break;
      }
    }
    return paired;
  }

  static std::uint64_t FieldKey(const std::string& fields, std::size_t at) {
    unsigned value = 0;
    std::from_chars(fields.data() + at, fields.data() + at + 4, value, 16);
    return (static_cast<std::uint64_t>(at) << 16) | value;
  }

  // A record paired with no card that holds what `card` now holds: the card, changed on the
  // server, that a sync cut short after its rewrite already gave this file.
  std::optional<std::size_t> TakeUnpairedEqualTo(const Record& card) {
    const auto it = unpairedByKey_.find(ContactKey(card));
    if (it == unpairedByKey_.end()) return std::nullopt;
    for (const std::size_t l : it->second)
      if (!locals_[l].claimed) return l;
    return std::nullopt;
  }

  // Every card not fetched yet that changed, that is new, or, once paired, that a change of
  // ours is to be put into or that is to be deleted.
  void FetchNeeded() {
    std::vector<std::string> hrefs;
    for (std::size_t e = 0; e < state_.cards.size(); ++e) {
      const CardState& c = state_.cards[e];
      const auto it = server_.find(c.href);
      if (it == server_.end()) continue;
      // After the pairing: a card to put a change into, or to delete (for its name in the
      // report).
      const bool paired = e < changed_.size();
      if (it->second != c.etag || c.etag.empty() || (paired && changed_[e]) ||
          (paired && c.digit && entryLocal_[e] < 0))
        hrefs.push_back(c.href);
    }
    for (const auto& [href, etag] : server_)
      if (!tracked_.count(href)) hrefs.push_back(href);
    std::erase_if(hrefs, [&](const std::string& href) { return cards_.count(href) > 0; });
    Take(dav_.Fetch(book_, hrefs));
    for (const std::string& href : hrefs)
      if (!cards_.count(href)) server_.erase(href);  // gone since the listing
  }

  void Take(std::vector<FetchedCard> fetched) {
    for (FetchedCard& f : fetched) {
      Card c{std::move(f.etag), std::move(f.text), {}, {}, {}};
      c.card = ParseCard(c.text, c.why);
      if (c.card) c.stored = StoredRecord(*c.card, c.why);
      server_[f.href] = c.etag;
      cards_[f.href] = std::move(c);
    }
  }

  // The card at `href` fetched again after a 412; false when it is gone.
  bool Refetch(const std::string& href) {
    const std::string hrefs[] = {href};
    cards_.erase(href);
    server_.erase(href);
    Take(dav_.Fetch(book_, hrefs));
    return cards_.count(href) > 0;
  }

  std::string NameOfCard(const std::string& href) const {
    const auto it = cards_.find(href);
    if (it != cards_.end() && it->second.card)
      if (const VProperty* fn = it->second.card->Find("FN")) return UnescapeText(fn->value);
    return href;
  }

  void Keep(CardState card, std::size_t local) {
    card.hash = locals_[local].hash;
    card.fields = FieldSignature(*locals_[local].record);
    finals_.push_back({std::move(card), false, local});
    locals_[local].claimed = true;
  }
  // The record `local` becomes `record` (the server's version, or ours as read back).
  void Replace(CardState card, std::size_t local, Record record) {
    card.hash = HashOf(record);
    card.fields = FieldSignature(record);
    card.digit = Kind(record.kind).digit;
    locals_[local].claimed = true;
    if (locals_[local].hash != card.hash) replaced_[locals_[local].ordinal] = std::move(record);
    finals_.push_back({std::move(card), false, local});
  }
  void Append(CardState card, Record record) {
    card.hash = HashOf(record);
    card.fields = FieldSignature(record);
    card.digit = Kind(record.kind).digit;
    finals_.push_back({std::move(card), true, appends_.size()});
    appends_.push_back(std::move(record));
  }
  void Remove(std::size_t local) {
    locals_[local].claimed = true;
    replaced_[locals_[local].ordinal] = std::nullopt;
    report_.deletedHere.push_back({NameOf(*locals_[local].record), {}});
  }

  // PUT of `text` at `href`: the new ETag, or nothing after a 412 (or a 404 for a change).
  std::optional<std::string> Put(const std::string& href, const std::string& text,
                                 const std::string& ifMatch) {
    if (options_.dryRun) return std::string();
    const WriteResult r = dav_.Put(book_, href, text, ifMatch);
    if (r.kind != WriteResult::Kind::Done) return std::nullopt;
    return r.etag;
  }

  // A record sent as a new card, unless an equal new card is on the server already.
  void SendAsNew(std::size_t local) {
    Local& l = locals_[local];
    if (const auto found = newByKey_.find(ContactKey(*l.record)); found != newByKey_.end()) {
      for (const std::string& href : found->second) {
        Card& c = cards_[href];
        if (c.claimed) continue;
        c.claimed = true;
        Keep({href, c.etag, UidOf(*c.card), 0, 0, l.digit}, local);
        return;
      }
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string uid = RandomUid();
      const std::string href = bookPath_ + uid + ".vcf";
      if (const auto etag = Put(href, NewCardText(*l.record, uid), {})) {
        Keep({href, *etag, uid, 0, 0, l.digit}, local);
        report_.sent.push_back({NameOf(*l.record), {}});
        return;
      }
    }
    throw SyncError("the server refused every new name for a card");
  }

  // Our version of a contact that both sides changed, kept as a second record and sent as a
  // new card whose UID comes from what it is a copy of, so that a sync cut short and started
  // again finds the card it sent and makes no second one.
  void KeepConflictCopy(const CardState& entry, std::size_t local) {
    const Record& ours = *locals_[local].record;
    const std::string uid = "conflict-" + Hex(RecordHash(entry.uid + "\n" + Hex(locals_[local].hash)));
    const std::string href = bookPath_ + uid + ".vcf";
    if (const auto it = cards_.find(href); it != cards_.end() && it->second.stored) {
      it->second.claimed = true;  // sent by a sync that did not finish
      Append({href, it->second.etag, uid}, *it->second.stored);
      return;
    }
    Record copy = ours;
    const std::string line = ConflictLine(options_.now ? options_.now() : LocalTime());
    copy.notes = copy.notes.empty() ? line : line + "\r\n" + copy.notes;
    if (CheckStorable(copy)) copy.notes = ours.notes;  // cannot happen for our own line
    const auto etag = Put(href, NewCardText(copy, uid), {});
    Append({href, etag.value_or(std::string()), uid}, copy);
  }

  // One card of the last sync, by the table in sync.h.
  void Settle(std::size_t e) {
    CardState entry = state_.cards[e];
    const int li = entryLocal_[e];
    if (!entry.digit) {  // a card we could not store: tried again when it changes
      const auto it = server_.find(entry.href);
      if (it != server_.end() && it->second == entry.etag) {
        finals_.push_back({entry, false, SIZE_MAX});
        cards_[entry.href].claimed = true;
        report_.refused.push_back({NameOfCard(entry.href), "its text cannot be stored here"});
      }
      return;  // a changed one is taken as new
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const auto it = server_.find(entry.href);
      const bool onServer = it != server_.end();
      const bool serverChanged = onServer && (it->second != entry.etag || entry.etag.empty());
      Card* card = onServer && cards_.count(entry.href) ? &cards_[entry.href] : nullptr;
      if (card) card->claimed = true;
      const bool localChanged = li >= 0 && changed_[e];
      const std::size_t l = static_cast<std::size_t>(li);

      if (li < 0) {  // deleted here
        if (!onServer) return;
        if (serverChanged) {  // the change wins: received again
          if (!card || !card->stored) return Refuse(entry.href, card);
          entry.etag = card->etag;
          if (const auto same = TakeUnpairedEqualTo(*card->stored)) return Replace(entry, *same, *card->stored);
          report_.received.push_back({NameOf(*card->stored), "changed on the server, deleted here"});
          return Append(entry, *card->stored);
        }
        if (options_.dryRun) return (void)report_.deletedThere.push_back({NameOfCard(entry.href), {}});
        const WriteResult r = dav_.Delete(book_, entry.href, entry.etag);
        if (r.kind == WriteResult::Kind::Changed && Refetch(entry.href)) continue;
        report_.deletedThere.push_back({NameOfCard(entry.href), {}});
        return;
      }
      if (!onServer) {  // deleted on the server
        if (!localChanged) return Remove(l);
        return resend_.push_back(l);
      }
      if (!serverChanged && !localChanged) return Keep(entry, l);
      if (!card) throw SyncError("the server did not give the card " + entry.href);
      if (!card->stored) {  // left alone, and tried again next time
        Keep(entry, l);
        return Refuse(entry.href, card);
      }
      const Record& ours = *locals_[l].record;
      if (!localChanged || ContactKey(*card->stored) == ContactKey(ours)) {
        if (ContactKey(*card->stored) != ContactKey(ours))
          report_.received.push_back({NameOf(*card->stored), {}});
        entry.etag = card->etag;
        return Replace(entry, l, *card->stored);
      }
      if (serverChanged) {  // both changed: the server's takes the record, ours is a copy
        report_.conflicts.push_back({NameOf(ours), "changed here and on the server; both kept"});
        KeepConflictCopy(entry, l);
        entry.etag = card->etag;
        return Replace(entry, l, *card->stored);
      }
      const VCard merged = MergedCard(*card->card, ours);
      const auto etag = Put(entry.href, CardText(merged), card->etag);
      if (!etag) {  // changed meanwhile, or gone: merged again with what is there now
        Refetch(entry.href);
        continue;
      }
      report_.sent.push_back({NameOf(ours), {}});
      entry.etag = *etag;
      std::string why;
      const auto back = StoredRecord(merged, why);
      // Both sides hold the card's reading, notes lines in its order.
      return back && EncodeRecord(*back) != EncodeRecord(ours) ? Replace(entry, l, *back) : Keep(entry, l);
    }
    // Still changing after several tries: the card's state is kept as it was, so that the
    // next sync still sees the change here.
    if (li >= 0) {
      finals_.push_back({state_.cards[e], false, static_cast<std::size_t>(li)});
      locals_[static_cast<std::size_t>(li)].claimed = true;
    }
  }

  void Refuse(const std::string& href, const Card* card) {
    report_.refused.push_back({NameOfCard(href), card ? card->why : "the server did not give it"});
  }

  // Records without a card: new here, or changed here and deleted on the server.
  void SendNew() {
    for (auto& [href, c] : cards_)
      if (!c.claimed && c.stored) newByKey_[ContactKey(*c.stored)].push_back(href);
    for (const std::size_t l : resend_) SendAsNew(l);
    for (std::size_t l = 0; l < locals_.size(); ++l)
      if (locals_[l].record && !locals_[l].claimed && locals_[l].entry < 0) SendAsNew(l);
  }

  // Cards without a record: new on the server.
  void ReceiveNew() {
    for (auto& [href, c] : cards_) {
      if (c.claimed) continue;
      c.claimed = true;
      if (!c.stored) {
        Refuse(href, &c);
        finals_.push_back({{href, c.etag, c.card ? UidOf(*c.card) : std::string()}, false, SIZE_MAX});
        continue;
      }
      report_.received.push_back({NameOf(*c.stored), {}});
      Append({href, c.etag, UidOf(*c.card)}, *c.stored);
    }
  }

  // One rewrite, one append, then the state, all under the transaction's lock. The rewrite
  // leaves info.bak alone: it holds the file as it was before the user's last Delete or Edit.
  void WriteLocal(WriteTransaction& write) {
    for (const auto& [k, record] : replaced_)
      if (record) RequireStorable(*record);
    for (const Record& r : appends_) RequireStorable(r);
    if (!replaced_.empty())
      write.Rewrite(replaced_, {IndexCheck(locals_.size()), true, false});
    if (!appends_.empty()) {
      write.CreateIfMissing();
      write.Append(appends_);
    }
    // The places of the records in the new file.
    std::vector<std::size_t> place(locals_.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < locals_.size(); ++i) {
      const auto it = replaced_.find(locals_[i].ordinal);
      if (it == replaced_.end() || it->second) place[i] = ++n;
    }
    state_.cards.clear();
    for (Final& f : finals_) {
      if (f.at != SIZE_MAX) f.card.ordinal = f.appended ? n + 1 + f.at : place[f.at];
      if (f.at == SIZE_MAX) f.card.digit = 0, f.card.hash = 0, f.card.ordinal = 0;
      state_.cards.push_back(std::move(f.card));
    }
    state_.syncToken = token_;
    WriteSyncState(files_, state_);
  }

  ContactFiles& files_;
  SyncState& state_;
  DavClient dav_;
  const SyncOptions& options_;
  const std::string book_, bookPath_;
  std::unordered_set<std::string> tracked_;    // the hrefs of the last sync's cards
  std::map<std::string, std::string> server_;  // href -> ETag
  std::string token_;
  std::map<std::string, Card> cards_;          // fetched, by href
  std::vector<Local> locals_;
  std::vector<int> entryLocal_;
  std::vector<bool> changed_;
  std::vector<bool> byPlace_;  // by entry: paired by its place alone, no field shared
  std::vector<bool> held_;  // by record: the record a new card holds
  std::unordered_map<std::string, std::vector<std::string>> newByKey_;
  std::unordered_map<std::string, std::vector<std::size_t>> unpairedByKey_;
  std::vector<std::size_t> resend_;
  std::vector<Final> finals_;
  std::map<std::size_t, std::optional<Record>> replaced_;
  std::vector<Record> appends_;
  SyncReport report_;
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
