// sync setup URL [--user NAME] [--book NAME] [--password-command CMD] | sync [--dry-run]
// [--force-delete] [--quiet]: the folder's address book on a CardDAV server, and the report of a sync on
// stdout.
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "sync/curl_transport.h"
#include "sync/discovery.h"
#include "sync/sync.h"
#include "sync/sync_error.h"
#include "sync/sync_setup.h"
#include "sync/url.h"

namespace tolvane {
namespace {

std::string FirstLine(std::string text) {
  text.resize(std::min(text.find('\n'), text.size()));
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

// The user's own command, run by the shell as they wrote it; its first line is the password.
std::string PasswordFromCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw CommandFailed("the password command could not be started");
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  if (pclose(pipe) != 0) throw CommandFailed("the password command failed");
  return FirstLine(text);
}

// Asked on the terminal, without echo.
std::string PasswordFromTerminal(const std::string& user) {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0)
    throw CommandFailed("no password for " + user +
                        ": give --password-command to sync setup, set TOLVANE_SYNC_PASSWORD, or "
                        "run sync on a terminal");
  const std::string prompt = "Password for " + user + ": ";
  (void)!write(tty, prompt.data(), prompt.size());
  termios old{};
  const bool terminal = tcgetattr(tty, &old) == 0;
  if (terminal) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  std::string text;
  for (char c; read(tty, &c, 1) == 1 && c != '\n';) text += c;
  if (terminal) tcsetattr(tty, TCSAFLUSH, &old);
  (void)!write(tty, "\n", 1);
  close(tty);
  return FirstLine(text);
}

std::string Password(const SyncState& state, Output& err) {
  if (state.user.empty()) return {};
  if (!state.passwordCommand.empty()) {
    if (state.own) return PasswordFromCommand(state.passwordCommand);
    err.Line(std::string(kSyncStateFileName) + " is not yours alone (" + state.notOwn +
             "), so its password command is not run");
  }
  if (const char* env = std::getenv("TOLVANE_SYNC_PASSWORD")) return env;
  return PasswordFromTerminal(state.user);
}

// The login, with the transport's own timeouts (an empty {} there would mean none), for the
// book's server alone.
HttpSettings Settings(const SyncState& state, std::string password, std::vector<std::string> origins) {
  HttpSettings settings;
  settings.user = state.user;
  settings.password = std::move(password);
  settings.origins = std::move(origins);
  return settings;
}

void ListBooks(Output& to, const std::vector<AddressBook>& books) {
  for (const AddressBook& b : books) to.Line("  " + b.name + "\t" + b.url);
}

// Several books and none named: the list, for the user to choose. A name that fits none or
// several of them is an error.
int NoBookChosen(Invocation& call, const std::vector<AddressBook>& books, const std::string& book) {
  if (book.empty()) {
    call.out.Line("The server has several address books; name one with --book:");
    ListBooks(call.out, books);
    return 2;
  }
  const std::vector<AddressBook> called = BooksCalled(books, book);
  if (called.empty()) {
    call.err.Line("No address book is called " + book + "; the server has:");
    ListBooks(call.err, books);
  } else {
    call.err.Line("Several address books are called " + book + "; name one by its path with --book:");
    ListBooks(call.err, called);
  }
  return 2;
}

// A password in the address is used for this setup alone: it is neither kept nor shown.
int Setup(Invocation& call) {
  for (const char* option : {"--dry-run", "--force-delete", "--quiet"})
    if (call.Has(option)) throw UsageError(std::string("sync setup takes no option ") + option);
  const UrlLogin given = SplitLogin(call.operands[1]);
  SyncState who;
  who.user = call.Value("--user").empty() ? given.user : call.Value("--user");
  who.passwordCommand = call.Value("--password-command");
  SetupRequest request{given.url, who.user, call.Value("--book"), who.passwordCommand, {}};
  const std::string password = given.password.empty() ? Password(who, call.err) : given.password;
  Discovery found;
  for (int moves = 0;; ++moves) {
    CurlTransport transport(Settings(who, password, SetupOrigins(request)));
    try {
      found = SetUpSync(call.files, transport, request);
      break;
    } catch (const MovedElsewhere& moved) {
      // An https server that the user's own server sends them to becomes the book's: said, so
      // that the user knows where the password goes.
      if (moves == 2) throw;
      request.movedTo = moved.origin();
      call.out.Line(moved.from() + " sends the address book to another server, " + moved.origin() +
                    ": the setup goes on there, and the user name and password go there from now on.");
    }
  }
  if (found.chosen.empty()) return NoBookChosen(call, found.books, request.book);
  call.out.Line("Address book: " + found.chosen);
  return 0;
}

int Sync(Invocation& call) {
  if (call.Has("--user") || !call.values.empty())
    throw UsageError("sync takes --user, --book and --password-command only after setup URL");
  auto state = ReadSyncState(call.files);
  if (!state) throw CommandFailed("this folder has no address book to sync with: run sync setup URL first");
  CurlTransport transport(Settings(*state, Password(*state, call.err), {OriginOf(state->book)}));
  SyncOptions options;
  options.dryRun = call.Has("--dry-run");
  options.forceDelete = call.Has("--force-delete");
  SyncReport r;
  try {
    r = SyncFolder(call.files, *state, transport, options);
  } catch (const WouldEmpty& empty) {
    const bool here = empty.side() == WouldEmpty::Side::Here;
    throw CommandFailed(std::string(empty.what()) + ". To delete them " + (here ? "on the server" : "here") +
                        " too, run tolvane sync --force-delete; to get them back " +
                        (here ? "from the server" : "onto the server") + ", remove " + kSyncStateFileName +
                        " and run tolvane sync.");
  }
  if (call.Has("--quiet")) {
    // For a timer: what the user must see to, the conflicts and the refusals, and nothing else.
    SyncReport needsTheUser;
    needsTheUser.conflicts = r.conflicts;
    needsTheUser.refused = r.refused;
    for (const std::string& line : SyncReportLines(needsTheUser)) call.out.Line(line);
    return 0;
  }
  for (const std::string& line : SyncReportLines(r)) call.out.Line(line);
  call.out.Line((options.dryRun ? "Would sync: " : "Synced: ") + SyncCounts(r) + ", " +
                std::to_string(transport.requests()) + " requests");
  return 0;
}

}  // namespace

int RunSync(Invocation& call) {
  if (!call.operands.empty()) {
    if (call.operands[0] != "setup") throw UsageError("sync: unknown word " + call.operands[0]);
    if (call.operands.size() != 2) throw UsageError("sync setup needs the address (URL)");
    return Setup(call);
  }
  return Sync(call);
}

}  // namespace tolvane
