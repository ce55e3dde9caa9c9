#pragma once
// Sync (F5, and the list's right-click menu): two-way sync of the folder with its address
// book on a CardDAV server. The first time (no sync state in the folder) it asks for the
// address and the user, and the book when the server has several; afterwards for the password
// when none is kept. The sync runs on another thread behind a progress window with Cancel;
// then the list is loaded again and a window tells what the sync did. What it changed in
// info.dat is one change of the window's history, undone as one ("Undo Sync").

#include <functional>
#include <memory>

#include "commands/commands.h"
#include "commands/password_store.h"
#include "sync/curl_transport.h"

namespace tolvane {

// What Sync talks to; the tests put a scripted server and a recording store here.
struct SyncServices {
  std::shared_ptr<PasswordStore> passwords;  // the desktop's Secret Service when empty
  // Opens the connection, on the sync's thread; libcurl when empty.
  std::function<std::unique_ptr<DavTransport>(const HttpSettings&)> connect;
};

// True when the sync ran to its end, and the list was loaded again. A server that could not be
// used is told in a message box (nothing local changed); Cancel ends it with nothing said.
// Besides, FileError and FolderBusy, as the other commands raise them.
bool SyncCommand(const CommandContext& c, const SyncServices& services = {});

// Sync settings... (the list's menu, once set up): the setup window on the folder's server, user
// and book, and how often the main window syncs by itself. True when something was kept.
bool SyncSettingsCommand(const CommandContext& c, const SyncServices& services = {});

// What a sync that the server stopped says: `why`, a sentence, and that nothing here changed.
QString SyncFailedText(const QString& why);

}  // namespace tolvane
