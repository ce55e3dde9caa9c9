// sync setup URL [--user NAME] [--book NAME] [--password-command CMD] | sync [--dry-run]: the
// folder's address book on a CardDAV server, and the report of a sync on stdout.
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
    err.Line(std::string(kSyncStateFileName) +
             " is not yours alone (its owner, its folder's owner or its permissions), so its "
             "password command is not run");
  }
  if (const char* env = std::getenv("TOLVANE_SYNC_PASSWORD")) return env;
  return PasswordFromTerminal(state.user);
}

// The login, with the transport's own timeouts (an empty {} there would mean none).
HttpSettings Settings(const SyncState& state, Output& err) {
  HttpSettings settings;
  settings.user = state.user;
  settings.password = Password(state, err);
  return settings;
}

int Setup(Invocation& call) {
  if (call.Has("--dry-run")) throw UsageError("sync setup takes no option --dry-run");
  SyncState who;
  who.user = call.Value("--user");
  who.passwordCommand = call.Value("--password-command");
  CurlTransport transport(Settings(who, call.err));
  const Discovery found = SetUpSync(
      call.files, transport, {call.operands[1], who.user, call.Value("--book"), who.passwordCommand});
  if (found.chosen.empty()) {
    call.out.Line("The server has several address books; name one with --book:");
    for (const AddressBook& b : found.books) call.out.Line("  " + b.name + "\t" + b.url);
    return 2;
  }
  call.out.Line("Address book: " + found.chosen);
  return 0;
}

int Sync(Invocation& call) {
  if (call.Has("--user") || !call.values.empty())
    throw UsageError("sync takes --user, --book and --password-command only after setup URL");
  auto state = ReadSyncState(call.files);
  if (!state) throw CommandFailed("this folder has no address book to sync with: run sync setup URL first");
  CurlTransport transport(Settings(*state, call.err));
  SyncOptions options;
  options.dryRun = call.Has("--dry-run");
  const SyncReport r = SyncFolder(call.files, *state, transport, options);
  for (const std::string& line : SyncReportLines(r)) call.out.Line(line);
  call.out.Line((options.dryRun ? "Would sync: " : "Synced: ") + SyncCounts(r) + ", " +
                std::to_string(transport.requests()) + " requests");
  return 0;
}

}  // namespace

int RunSync(Invocation& call) {
  try {
    if (!call.operands.empty()) {
      if (call.operands[0] != "setup") throw UsageError("sync: unknown word " + call.operands[0]);
      if (call.operands.size() != 2) throw UsageError("sync setup needs the address (URL)");
      return Setup(call);
    }
    return Sync(call);
  } catch (const SyncError& error) {
    throw CommandFailed(error.what());
  }
}

}  // namespace tolvane
