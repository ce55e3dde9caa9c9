#pragma once
// Two-way sync of the folder with its address book on a CardDAV server: a three-way merge of
// the state of the last sync (sync_state.h), info.dat and the server, decided by PlanSync
// (sync_plan.h) and carried out here.
//
// The folder is locked only to be read and to be written. info.dat is read, the server listed
// and the cards the plan needs fetched; the plan's PUTs and DELETEs are made with no lock held,
// each one done becoming part of the state (in memory) and of what the server is known to
// hold, and the plan is made again, until it has nothing left for the server. Then, under
// the folder's exclusive lock, its file changes (at most one rewrite and one append) and the
// state are written; if info.dat changed meanwhile (a window's Add, Edit or Delete) it is read
// again and planned again first. A window's command therefore never waits for the network,
// and what it changed is sent by this sync or the next. Every step can be repeated: a run cut
// short at any point is finished by the next, with no duplicate and no loss.
//
// A sync never empties a side unasked: when every record of the last sync is gone from
// info.dat, or every card of the last sync from the server, it changes nothing (WouldEmpty)
// unless told to carry the deletions out.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "contacts/contact_files.h"
#include "sync/dav_transport.h"
#include "sync/sync_state.h"

namespace tolvane {

struct SyncOptions {
  bool dryRun = false;  // fetch and merge, change nothing on either side
  bool forceDelete = false;  // carry out a sync that empties a side (EmptiedSide)
  std::function<std::string()> now;  // the time for a conflict line; the local time without it
  // Called, with no lock held, before the folder is locked to write what came from the
  // server; it may wait (a desktop's command still running). False: stop there (SyncStopped),
  // info.dat as it was; the next sync finishes the work.
  std::function<bool()> waitToWrite;
  // The cards sent so far of those to send, after each answer.
  std::function<void(std::size_t sent, std::size_t total)> sending;
};

struct SyncItem {
  std::string name;  // the contact's label, UTF-8
  std::string why;   // for a refusal or a conflict
};

struct SyncReport {
  std::vector<SyncItem> sent, received, deletedHere, deletedThere, conflicts, refused;
};

// What the last sync left, as a sync finds it: the records of the last sync (its cards that
// the file held) and how many are still in info.dat; its cards and how many are still on the
// server.
struct LastSyncLeft {
  std::size_t records, recordsHere, cards, cardsThere;
};
enum class Emptied { No, Here, There };
// Here: every record of the last sync is gone from info.dat while cards of it are still on
// the server to be deleted. There: every card of the last sync is gone from the server while
// records of it are still here to be deleted.
Emptied EmptiedSide(const LastSyncLeft& left);

// Throws SyncError for a server that cannot be used (nothing local is changed then),
// WouldEmpty (nothing changed on either side) unless `options.forceDelete`, FileError,
// FolderBusy. `state` is updated and written.
SyncReport SyncFolder(ContactFiles& files, SyncState& state, DavTransport& transport,
                   const SyncOptions& options);

// The first line of a conflict copy's notes.
std::string ConflictLine(const std::string& when);

}  // namespace tolvane
