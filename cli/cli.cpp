#include "cli/cli.h"

#include <unistd.h>

#include <csignal>
#include <vector>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/help.h"
#include "contacts/file_error.h"
#include "index/user_collation.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

constexpr int kFailure = 1, kUsage = 2;

std::vector<std::string> ArgsOf(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// A folder named with -C must be one: a missing one is not an empty address book.
void RequireFolder(const std::string& directory) {
  if (directory.empty()) return;
  FileInfo info;
  Check(Fs().StatPath(directory, &info), directory);
  if (!info.directory) throw CommandFailed(directory + " is not a folder.");
}

int RunCommand(const Arguments& parsed, Output& out, Output& err, const PdfMaker& pdf) {
  RequireFolder(parsed.directory);
  ContactFiles files(parsed.directory);
  Invocation call{files, out, err, parsed.options, parsed.operands, parsed.values, pdf};
  const int status = parsed.command->run(call);
  out.Flush();
  return status;
}

// The message of a failure that ends the work.
int Fail(Output& err, const std::string& message) {
  try {
    err.Line("tolvane: " + message);
    err.Flush();
  } catch (...) {  // nowhere left to tell it
  }
  return kFailure;
}

// Arguments that are not what the program takes: why, and how it is called.
int FailUsage(Output& err, const UsageError& error) {
  Fail(err, MessageFor(error, kCommandLine) + "\n" + UsageLine());
  return kUsage;
}

}  // namespace

bool IsDesktopStart(int argc, char** argv, std::string* directory) {
  const std::vector<std::string> args = ArgsOf(argc, argv);
  try {
    const Arguments parsed = ParseArguments(args);
    *directory = parsed.directory;
    return parsed.action == Arguments::Action::Desktop;
  } catch (const UsageError&) {
    return false;  // the command line says what is wrong
  }
}

int RunCli(int argc, char** argv, const PdfMaker& pdf) {
  // A reader that goes away shows as EPIPE on the next write, which ends the command quietly.
  std::signal(SIGPIPE, SIG_IGN);
  UseUserCollation();
  Output out(STDOUT_FILENO), err(STDERR_FILENO);
  return RunCli(ArgsOf(argc, argv), out, err, pdf);
}

int RunCli(std::span<const std::string> args, Output& out, Output& err, const PdfMaker& pdf) {
  Arguments parsed;
  try {
    parsed = ParseArguments(args);
  } catch (const UsageError& error) {
    return FailUsage(err, error);
  }
  try {
    switch (parsed.action) {
      case Arguments::Action::Help: out.Write(HelpText()); break;
      case Arguments::Action::Version: out.Write(VersionText()); break;
      case Arguments::Action::Desktop:  // main starts the desktop program instead
        Fail(err, "no command\n" + UsageLine());
        return kUsage;
      case Arguments::Action::Command: return RunCommand(parsed, out, err, pdf);
    }
    out.Flush();
    return 0;
  } catch (const OutputClosed&) {
    return 0;
  } catch (const UsageError& error) {
    return FailUsage(err, error);
  } catch (...) {
    return Fail(err, MessageFor(std::current_exception(), kCommandLine));
  }
}

}  // namespace tolvane
