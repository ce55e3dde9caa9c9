#include "sync/sync_plan.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "contacts/record_lines.h"
#include "sync/card_record.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

std::uint64_t HashOf(const Record& r) { return RecordHash(EncodeRecord(r)); }

// A record as the plan pairs it with the state's cards.
struct Local {
  const Record* record;  // nullptr for a record of no known kind
  std::uint64_t hash;
  char digit;
  std::size_t ordinal;
  int entry = -1;        // the state's card it is paired with
  bool claimed = false;  // dealt with
};

class Planner {
 public:
  explicit Planner(const PlanInput& in) : in_(in), state_(in.state), bookPath_(PathOfUrl(in.state.book)) {
    for (const CardState& c : state_.cards) tracked_.insert(c.href);
    for (const LocalRecord& l : in.locals)
      locals_.push_back({l.record ? &*l.record : nullptr, l.hash, l.digit, l.ordinal});
  }

  SyncPlan Run() {
    if (!in_.deferServer && NeedBeforePairing()) return std::move(plan_);
    Pair();
    RequireNoSideEmptied();
    if (!in_.deferServer && NeedAfterPairing()) return std::move(plan_);
    for (std::size_t e = 0; e < state_.cards.size(); ++e) Settle(e);
    SendNew();
    ReceiveNew();
    return std::move(plan_);
  }

 private:

 private:
  // Once paired: unless told to, no sync deletes every contact of the last sync on one side.
  // A record is still here when it was found by its bytes or by a field it kept: one paired
  // by its place alone may be another contact written where an emptied file's were.
  void RequireNoSideEmptied() const {
    LastSyncLeft left{0, 0, state_.cards.size(), 0};
    for (std::size_t e = 0; e < state_.cards.size(); ++e) {
      const CardState& c = state_.cards[e];
      if (c.digit) ++left.records, left.recordsHere += entryLocal_[e] >= 0 && !byPlace_[e];
      left.cardsThere += in_.server.etags.count(c.href);
    }
    const Emptied side = EmptiedSide(left);
    if (side == Emptied::No || in_.forceDelete) return;
    if (side == Emptied::Here)
      throw WouldEmpty(WouldEmpty::Side::Here,
                       "every contact of the last sync (" + std::to_string(left.records) +
                           ") is gone from info.dat; nothing was changed on either side");
    throw WouldEmpty(WouldEmpty::Side::There,
                     "every card of the last sync (" + std::to_string(left.cards) + ") is gone from the address book " +
                         in_.state.book + "; nothing was changed on either side");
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
    for (const auto& [href, etag] : in_.server.etags)
      if (const ServerCard* c = in_.server.Fetched(href); c && c->stored && !tracked_.count(href))
        ++left[ContactKey(*c->stored)];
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


  // The cards that changed there and those that are new: the pairing reads them.
  bool NeedBeforePairing() {
    for (const CardState& c : state_.cards) {
      const auto it = in_.server.etags.find(c.href);
      if (it != in_.server.etags.end() && (it->second != c.etag || c.etag.empty())) Need(c.href);
    }
    for (const auto& [href, etag] : in_.server.etags)
      if (!tracked_.count(href)) Need(href);
    return !plan_.fetch.empty();
  }
  // Once paired: the cards that a change of ours is to be put into, and those to be deleted
  // (for their names in the report).
  bool NeedAfterPairing() {
    for (std::size_t e = 0; e < state_.cards.size(); ++e) {
      const CardState& c = state_.cards[e];
      if (c.digit && in_.server.etags.count(c.href) && (changed_[e] || entryLocal_[e] < 0)) Need(c.href);
    }
    return !plan_.fetch.empty();
  }
  void Need(const std::string& href) {
    if (!in_.server.Fetched(href)) plan_.fetch.push_back(href);
  }

  // The server's card that `e` stands for, as it is now, or nullptr.
  const ServerCard* CardFor(const std::string& href) const { return in_.server.Fetched(href); }

  // A state line without an ETag (a server that gave none): the card is compared by what it
  // holds.
  bool ServerChanged(std::size_t e, const ServerCard* card, int li) const {
    const CardState& entry = state_.cards[e];
    const auto it = in_.server.etags.find(entry.href);
    if (it == in_.server.etags.end()) return false;
    if (!entry.etag.empty()) return it->second != entry.etag;
    if (!card || !card->stored) return true;
    if (HashOf(*card->stored) == entry.hash) return false;
    return li < 0 || changed_[e] || ContactKey(*card->stored) != ContactKey(*locals_[static_cast<std::size_t>(li)].record);
  }

  std::string NameOfCard(const std::string& href) const {
    if (const ServerCard* c = CardFor(href); c && c->card) return LabelOfCard(*c->card);
    return ShownUrl(href);
  }
  std::string NameOfLocal(std::size_t l) const { return NameOf(*locals_[l].record); }

  // The state's lines as the file changes leave them.
  void Keep(CardState card, std::size_t local) {
    card.hash = locals_[local].hash;
    card.fields = FieldSignature(*locals_[local].record);
    plan_.cards.push_back({std::move(card), local});
    locals_[local].claimed = true;
  }
  // The record `local` becomes `record` (the server's version).
  void Take(CardState card, std::size_t local, const Record& record) {
    card.hash = HashOf(record);
    card.fields = FieldSignature(record);
    card.digit = Kind(record.kind).digit;
    locals_[local].claimed = true;
    if (locals_[local].hash != card.hash)
      plan_.actions.push_back({SyncAction::Kind::Take, {}, {}, {}, -1, local, record, NameOf(record)});
    plan_.cards.push_back({std::move(card), local});
  }
  void AddHere(CardState card, const Record& record) {
    card.hash = HashOf(record);
    card.fields = FieldSignature(record);
    card.digit = Kind(record.kind).digit;
    plan_.cards.push_back({std::move(card), SIZE_MAX, appended_++});
    plan_.actions.push_back({SyncAction::Kind::AddHere, {}, {}, {}, -1, SIZE_MAX, record, NameOf(record)});
  }
  void DeleteHere(std::size_t local) {
    locals_[local].claimed = true;
    plan_.actions.push_back({SyncAction::Kind::DeleteHere, {}, {}, {}, -1, local, {}, NameOfLocal(local)});
    plan_.report.deletedHere.push_back({NameOfLocal(local), {}});
  }
  // What needs the server while it may not be asked: the card's line as the last sync left
  // it, so that the next sync still sees the change here.
  void Defer(std::size_t e, int li, const std::string& name) {
    if (li >= 0) {
      plan_.cards.push_back({state_.cards[e], static_cast<std::size_t>(li)});
      locals_[static_cast<std::size_t>(li)].claimed = true;
    } else {
      plan_.cards.push_back({state_.cards[e]});
      plan_.cards.back().card.ordinal = 0;
    }
    plan_.report.refused.push_back({name, "it kept changing on the server; the change here is kept for the next sync"});
  }
  void Refuse(const std::string& href, const ServerCard* card) {
    plan_.report.refused.push_back({NameOfCard(href), card ? card->why : "the server did not give it"});
  }

  // One card of the last sync, by the table in sync_plan.h.
  void Settle(std::size_t e) {
    CardState entry = state_.cards[e];
    const int li = entryLocal_[e];
    const ServerCard* card = CardFor(entry.href);
    if (card) claimedCards_.insert(entry.href);
    if (!entry.digit) {  // a card we could not store: tried again when it changes
      const auto it = in_.server.etags.find(entry.href);
      if (it != in_.server.etags.end() && it->second == entry.etag) {
        plan_.cards.push_back({entry});
        claimedCards_.insert(entry.href);
        plan_.report.refused.push_back({NameOfCard(entry.href), "its text cannot be stored here"});
      } else {
        claimedCards_.erase(entry.href);  // a changed one is taken as new
      }
      return;
    }
    const bool onServer = in_.server.etags.count(entry.href) > 0;
    const bool serverChanged = ServerChanged(e, card, li);
    const bool localChanged = li >= 0 && changed_[e];
    const std::size_t l = static_cast<std::size_t>(li);

    if (li < 0) {  // deleted here
      if (!onServer) return;
      if (serverChanged) {  // the change wins: added here again
        if (!card || !card->stored) return Refuse(entry.href, card);
        entry.etag = card->etag;
        if (const auto same = TakeUnpairedEqualTo(*card->stored)) return Take(entry, *same, *card->stored);
        plan_.report.received.push_back({NameOf(*card->stored), "changed on the server, deleted here"});
        return AddHere(entry, *card->stored);
      }
      if (in_.deferServer) return Defer(e, li, NameOfCard(entry.href));
      plan_.actions.push_back({SyncAction::Kind::DeleteThere, entry.href, entry.etag, {}, static_cast<int>(e),
                               SIZE_MAX, {}, NameOfCard(entry.href)});
      plan_.report.deletedThere.push_back({NameOfCard(entry.href), {}});
      return;
    }
    if (!onServer) {  // deleted on the server
      if (!localChanged) return DeleteHere(l);
      return resend_.push_back(l);
    }
    if (!serverChanged && !localChanged) {
      // A card we sent in this run reads back as the same contact in other bytes (its notes
      // lines in its own order): both sides hold the card's reading.
      if (card && card->stored && ContactKey(*card->stored) == ContactKey(*locals_[l].record))
        return Take(entry, l, *card->stored);
      return Keep(entry, l);
    }
    if (!card) return Defer(e, li, NameOfLocal(l));  // not fetched: only while the server may not be asked
    if (!card->stored) {  // left alone, and tried again next time
      Keep(entry, l);
      return Refuse(entry.href, card);
    }
    const Record& ours = *locals_[l].record;
    if (!localChanged || ContactKey(*card->stored) == ContactKey(ours)) {
      if (ContactKey(*card->stored) != ContactKey(ours)) plan_.report.received.push_back({NameOf(*card->stored), {}});
      entry.etag = card->etag;
      return Take(entry, l, *card->stored);
    }
    if (serverChanged) return Conflict(e, l, *card);
    if (in_.deferServer) return Defer(e, li, NameOfLocal(l));
    plan_.actions.push_back({SyncAction::Kind::Send, entry.href, card->etag, CardText(MergedCard(*card->card, ours)),
                             static_cast<int>(e), l, {}, NameOfLocal(l)});
    plan_.report.sent.push_back({NameOfLocal(l), {}});
    locals_[l].claimed = true;
  }

  // Both sides changed: the server's version takes the record, and ours is kept as a copy,
  // sent as a new card whose UID comes from what it is a copy of, so that the plan made again
  // once it is there (or by a sync started again after one cut short) finds it.
  void Conflict(std::size_t e, std::size_t l, const ServerCard& card) {
    CardState entry = state_.cards[e];
    const std::string uid = ConflictCopyUid(entry, locals_[l].hash);
    const std::string href = bookPath_ + uid + ".vcf";
    plan_.report.conflicts.push_back({NameOfLocal(l), "changed here and on the server; both kept"});
    if (const ServerCard* copy = CardFor(href); copy && copy->stored) {
      claimedCards_.insert(href);
      AddHere({href, copy->etag, uid}, *copy->stored);
      entry.etag = card.etag;
      return Take(entry, l, *card.stored);
    }
    if (in_.deferServer) {
      plan_.report.conflicts.pop_back();
      return Defer(e, static_cast<int>(l), NameOfLocal(l));
    }
    Record ours = *locals_[l].record;
    const std::string line = ConflictLine(in_.now);
    ours.notes = ours.notes.empty() ? line : line + "\r\n" + ours.notes;
    plan_.actions.push_back({SyncAction::Kind::SendCopy, href, {}, NewCardText(ours, uid), static_cast<int>(e), l, {},
                             NameOfLocal(l)});
    locals_[l].claimed = true;
  }

  // A record sent as a new card, unless an equal new card is on the server already.
  void SendAsNew(std::size_t local) {
    Local& l = locals_[local];
    if (const auto found = newByKey_.find(ContactKey(*l.record)); found != newByKey_.end()) {
      for (const std::string& href : found->second) {
        if (claimedCards_.count(href)) continue;
        claimedCards_.insert(href);
        const ServerCard& c = *CardFor(href);
        Keep({href, c.etag, UidOf(*c.card), 0, 0, l.digit}, local);
        return;
      }
    }
    l.claimed = true;
    if (in_.deferServer) return;  // no line: the next sync sends it
    plan_.actions.push_back({SyncAction::Kind::SendNew, {}, {}, {}, -1, local, {}, NameOfLocal(local)});
    plan_.report.sent.push_back({NameOfLocal(local), {}});
  }

  // Records without a card: new here, or changed here and deleted on the server.
  void SendNew() {
    for (const auto& [href, etag] : in_.server.etags)
      if (const ServerCard* c = CardFor(href); c && c->stored && !claimedCards_.count(href))
        newByKey_[ContactKey(*c->stored)].push_back(href);
    for (const std::size_t l : resend_) SendAsNew(l);
    for (std::size_t l = 0; l < locals_.size(); ++l)
      if (locals_[l].record && !locals_[l].claimed && locals_[l].entry < 0) SendAsNew(l);
  }

  // Cards without a record: new on the server.
  void ReceiveNew() {
    for (const auto& [href, etag] : in_.server.etags) {
      const ServerCard* c = CardFor(href);
      if (!c || claimedCards_.count(href)) continue;
      claimedCards_.insert(href);
      if (!c->stored) {
        Refuse(href, c);
        plan_.cards.push_back({{href, c->etag, c->card ? UidOf(*c->card) : std::string()}});
        continue;
      }
      plan_.report.received.push_back({NameOf(*c->stored), {}});
      AddHere({href, c->etag, UidOf(*c->card)}, *c->stored);
    }
  }

  const PlanInput& in_;
  const SyncState& state_;
  const std::string bookPath_;
  std::unordered_set<std::string> tracked_;  // the hrefs of the last sync's cards
  std::vector<Local> locals_;
  std::vector<int> entryLocal_;
  std::vector<bool> changed_;
  std::vector<bool> byPlace_;  // by entry: paired by its place alone, no field shared
  std::vector<bool> held_;     // by record: the record a new card holds
  std::unordered_map<std::string, std::vector<std::string>> newByKey_;
  std::unordered_map<std::string, std::vector<std::size_t>> unpairedByKey_;
  std::set<std::string> claimedCards_;
  std::vector<std::size_t> resend_;
  std::size_t appended_ = 0;
  SyncPlan plan_;
};

}  // namespace

LocalRecord LocalOf(std::size_t ordinal, char digit, const Record* record) {
  LocalRecord l{ordinal, digit, {}, 0};
  if (record) {
    l.record = *record;
    l.hash = HashOf(*record);
  }
  return l;
}

ServerCard CardOf(std::string etag, std::string text) {
  ServerCard c{std::move(etag), std::move(text), {}, {}, {}};
  c.card = ParseCard(c.text, c.why);
  if (c.card) c.stored = StoredRecord(*c.card, c.why);
  return c;
}

const ServerCard* ServerView::Fetched(const std::string& href) const {
  const auto e = etags.find(href);
  const auto c = cards.find(href);
  return e != etags.end() && c != cards.end() && c->second.etag == e->second ? &c->second : nullptr;
}

bool SyncPlan::HasServerActions() const {
  return std::any_of(actions.begin(), actions.end(), [](const SyncAction& a) { return a.OnServer(); });
}

SyncPlan PlanSync(const PlanInput& input) { return Planner(input).Run(); }

std::string Hex(std::uint64_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 15];
  return s;
}

std::string ConflictCopyUid(const CardState& entry, std::uint64_t recordHash) {
  return "conflict-" + Hex(RecordHash(entry.uid + "\n" + Hex(recordHash)));
}

}  // namespace tolvane
