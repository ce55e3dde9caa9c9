#pragma once
// What a sync is to do, decided apart from the server and the file: a pure function from the
// state of the last sync, the records of info.dat and what is known of the server's cards to
// a list of actions (sync.cpp carries them out).
//
//   here \ server   unchanged          changed                       deleted
//   unchanged       -                  take                          delete here
//   changed         send (If-Match)    conflict copy, unless equal   send new
//   deleted         delete there       add here again                -
//   new             send new (If-None-Match: *), or paired with an equal new card
//   -               add here (a new card on the server)
//
// A conflict: the server's version is taken into the record, and ours is sent as a new card
// whose notes begin with a conflict line; once that card is on the server, the copy is added
// here. A card the file cannot hold is left on the server and refused.
//
// The plan is made again after the server's actions are done: what was sent is then part of
// the state and of what the server holds, so a plan without server actions is the one whose
// file changes and state are written. Planned with `deferServer`, what would need the server
// is left as it was for the next sync, the local change kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/vcard.h"
#include "sync/sync.h"
#include "sync/sync_state.h"

namespace tolvane {

// A record of info.dat as the sync reads it.
struct LocalRecord {
  std::size_t ordinal;  // from 1
  char digit;
  std::optional<Record> record;  // nothing for a record of no known kind: never synced
  std::uint64_t hash = 0;        // RecordHash of its bytes
};
LocalRecord LocalOf(std::size_t ordinal, char digit, const Record* record);

// A card as fetched: its text, and the record the file would hold for it.
struct ServerCard {
  std::string etag, text;
  std::optional<VCard> card;
  std::optional<Record> stored;
  std::string why;  // when it cannot be stored
};
ServerCard CardOf(std::string etag, std::string text);

// What the sync knows of the server: every card's ETag, and the cards fetched (each with the
// ETag it was fetched at).
struct ServerView {
  std::map<std::string, std::string> etags;
  std::map<std::string, ServerCard> cards;
  // The card at `href` as it is now, or nullptr when it was not fetched at its ETag.
  const ServerCard* Fetched(const std::string& href) const;
};

struct SyncAction {
  enum class Kind {
    Send,         // PUT `text` at `href` If-Match `ifMatch`: our change of the state's `entry`
    SendNew,      // PUT of `local` as a new card (the shell names it)
    SendCopy,     // PUT `text` at `href` as a new card: the conflict copy of `entry`'s record
    DeleteThere,  // DELETE `href` If-Match `ifMatch`
    Take,         // the record `local` becomes `record`
    AddHere,      // `record` appended
    DeleteHere,   // the record `local` deleted
  } kind;
  std::string href{}, ifMatch{}, text{};
  int entry = -1;                // the state's card
  std::size_t local = SIZE_MAX;  // the index into the records
  Record record{};
  std::string name{};  // the contact's label, UTF-8, for the report
  bool OnServer() const { return kind <= Kind::DeleteThere; }
};

// A card of the state that the file changes leave: at a record kept (`local`), at the
// `appended`-th record added, or at none (a card the file cannot hold).
struct PlannedCard {
  CardState card;
  std::size_t local = SIZE_MAX;
  std::size_t appended = SIZE_MAX;
};

struct SyncPlan {
  // Cards to fetch before anything can be decided: nothing else is planned then.
  std::vector<std::string> fetch;
  std::vector<SyncAction> actions;
  std::vector<PlannedCard> cards;
  // As if every action were done: for a dry run, and the received, deleted here, conflicts
  // and refused of the plan that is written.
  SyncReport report;
  bool HasServerActions() const;
};

struct PlanInput {
  const SyncState& state;
  const std::vector<LocalRecord>& locals;
  const ServerView& server;
  bool forceDelete = false;  // else WouldEmpty for a plan that would empty a side
  bool deferServer = false;
  std::string now{};  // the time for a conflict copy's line
};

// Throws WouldEmpty.
SyncPlan PlanSync(const PlanInput& input);

// The conflict copy of `entry`'s record whose bytes hash to `recordHash`: its UID, the same
// for the same copy in any run.
std::string ConflictCopyUid(const CardState& entry, std::uint64_t recordHash);
std::string Hex(std::uint64_t v);

}  // namespace tolvane
