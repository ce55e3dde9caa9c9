#pragma once
// The command line's arguments: [-C DIR] and then nothing (the desktop program), --help,
// --version, or a command with its options and operands.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_table.h"

namespace tolvane {

// The arguments are not what the program takes; `what()` says why, in one line.
class UsageError : public Error {
 public:
  explicit UsageError(const std::string& what) : Error(ErrorKind::Command, what) {}
};

struct Arguments {
  enum class Action { Desktop, Help, Version, Command };
  Action action = Action::Desktop;
  std::string directory;  // from -C; empty for the current directory
  const CommandSpec* command = nullptr;
  std::vector<std::string> options, operands;
  std::vector<std::pair<std::string, std::string>> values;  // options that take a value
};

// Parses the arguments after the program's name. Throws UsageError.
Arguments ParseArguments(std::span<const std::string> args);

}  // namespace tolvane
