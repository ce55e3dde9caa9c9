#pragma once
// What the command line and the desktop share around a sync: setting up the folder's address
// book, and the words of the report.

#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "sync/discovery.h"
#include "sync/sync.h"

namespace tolvane {

struct SetupRequest {
  std::string url;   // the address book, or its server
  std::string user;  // empty for a server without logins
  std::string book;  // the name or path of one of several address books; may be empty
  std::string passwordCommand;
  // Another server that the user took as the book's (MovedElsewhere::origin), or empty.
  std::string movedTo;
};

// The servers a login may go to at setup: the one of the address given, and the one the
// user agreed to.
std::vector<std::string> SetupOrigins(const SetupRequest& request);

// Finds the address book behind `request.url` and remembers it and the user for the folder
// (never a password, nor a login that the address holds). Setting up the same book again
// keeps what the last sync knew of it. When the server has several books and `request.book`
// names none of them, nothing is written and the result's `chosen` is empty. A step to a
// server other than those of SetupOrigins is MovedElsewhere when it is https, for the user to
// accept, else a SyncError. Throws SyncError, FileError.
Discovery SetUpSync(ContactFiles& files, DavTransport& transport, const SetupRequest& request);

// How often a desktop window syncs by itself (0: never), kept in the folder's sync state.
// Throws SyncError when sync was never set up, FileError, FolderBusy.
void SetAutoSyncMinutes(ContactFiles& files, int minutes);

// The report, one line for each contact: "sent: Name", "conflict: Name (why)", in the order
// sent, received, deleted here, deleted on the server, conflict, refused.
std::vector<std::string> SyncReportLines(const SyncReport& report);
// How many of each: "1 sent, 0 received, 0 deleted here, 0 deleted on the server, 0 conflict,
// 0 refused".
std::string SyncCounts(const SyncReport& report);

}  // namespace tolvane
