/*
 * Binds a folder to an address book on a server, changes how often it syncs by itself, and words a
 * sync's report. Setup looks for the book before it takes the folder's lock, then merges what it
 * found with the state already there and writes the result. A change of the interval is a read, a
 * change and a write under the same exclusive lock. Both forms of the report walk one table, so
 * their order and titles agree.
 */
#include "sync/sync_setup.h"

#include "sync/dav_client.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

// A title and the list of SyncReport it stands for, as a pointer to member: a list without a row
// in kSections shows in neither the lines nor the counts.
struct Section {
  const char* title;
  const std::vector<SyncItem> SyncReport::*items;
};

constexpr Section kSections[] = {{"sent", &SyncReport::sent},
                                 {"received", &SyncReport::received},
                                 {"deleted here", &SyncReport::deletedHere},
                                 {"deleted on the server", &SyncReport::deletedThere},
                                 {"conflict", &SyncReport::conflicts},
                                 {"refused", &SyncReport::refused}};

}  // namespace

std::vector<std::string> SetupOrigins(const SetupRequest& request) {
  std::vector<std::string> origins = {OriginOf(request.url)};
  if (!request.movedTo.empty()) origins.push_back(request.movedTo);
  return origins;
}

Discovery SetUpSync(ContactFiles& files, DavTransport& transport, const SetupRequest& request) {
  DavClient client(transport, SetupOrigins(request));
  Discovery found;
  try {
    found = FindAddressBooks(client, request.url, request.book);
  } catch (const MovedElsewhere& moved) {
    // A login goes only where it cannot be read on the way.
    if (!moved.origin().starts_with("https://"))
      throw SyncError(std::string(moved.what()) + ", as it is not https");
    // Passed on unchanged, so the caller can still read origin() and come back with it as
    // `movedTo`.
    throw;
  }
  if (found.chosen.empty()) return found;
  // A writer of the folder's files, as a sync is: the start-up removes the temporary files of
  // killed writers only while it holds this lock.
  LockScope lock(files, LockKind::Exclusive);
  SyncState state;
  state.book = found.chosen;
  state.user = request.user;
  state.passwordCommand = request.passwordCommand;
  if (const auto old = ReadSyncState(files)) {
    state.autoSyncMinutes = old->autoSyncMinutes;  // how often is the folder's choice, not the book's
    // Cards and token describe one book; kept for another, they would name cards that book never
    // had.
    if (old->book == state.book) {
      state.cards = old->cards;
      state.syncToken = old->syncToken;
    }
  }
  // `own` has its default of true here, whatever the old file was, so the new one gets mode 0600.
  WriteSyncState(files, state);
  return found;
}

void SetAutoSyncMinutes(ContactFiles& files, int minutes) {
  LockScope lock(files, LockKind::Exclusive);
  std::optional<SyncState> state = ReadSyncState(files);
  if (!state) throw SyncError("this folder has no address book to sync with");
  state->autoSyncMinutes = minutes;
  WriteSyncState(files, *state);
}

std::vector<std::string> SyncReportLines(const SyncReport& report) {
  std::vector<std::string> lines;
  for (const Section& s : kSections)
    for (const SyncItem& item : report.*s.items)
      lines.push_back(std::string(s.title) + ": " + item.name + (item.why.empty() ? "" : " (" + item.why + ")"));
  return lines;
}

std::string SyncCounts(const SyncReport& report) {
  std::string counts;
  for (const Section& s : kSections)
    counts += (counts.empty() ? "" : ", ") + std::to_string((report.*s.items).size()) + " " + s.title;
  return counts;
}

}  // namespace tolvane
