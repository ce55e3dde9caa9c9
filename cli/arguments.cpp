#include "cli/arguments.h"

#include <string_view>

namespace tolvane {
namespace {

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// An option is a word that starts with "-" and is more than that.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

void ParseCommandWords(std::span<const std::string> words, Arguments& parsed) {
  const CommandSpec& spec = *parsed.command;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!optionsEnd && IsOption(word) && TakesOption(spec, word + "=")) {
      if (++i == words.size()) throw UsageError(word + " needs a value");
      parsed.values.emplace_back(word, words[i]);
    } else if (!optionsEnd && word == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && IsHelp(word)) {
      parsed.action = Arguments::Action::Help;
    } else if (!optionsEnd && IsOption(word)) {
      if (!TakesOption(spec, word))
        throw UsageError(std::string(spec.name) + " takes no option " + word);
      parsed.options.push_back(word);
    } else {
      parsed.operands.push_back(word);
    }
  }
  if (parsed.action == Arguments::Action::Help) return;
  const std::size_t n = parsed.operands.size();
  if (n < spec.minOperands) throw UsageError(std::string(spec.name) + ": too few arguments");
  if (n > spec.maxOperands) throw UsageError(std::string(spec.name) + ": too many arguments");
}

}  // namespace

Arguments ParseArguments(std::span<const std::string> args) {
  Arguments parsed;
  std::size_t i = 0;
  for (; i < args.size() && IsOption(args[i]); ++i) {
    const std::string& arg = args[i];
    if (arg == "-C") {
      if (++i == args.size()) throw UsageError("-C needs a folder");
      parsed.directory = args[i];
    } else if (arg.starts_with("-C")) {
      parsed.directory = arg.substr(2);
    } else if (IsHelp(arg)) {
      parsed.action = Arguments::Action::Help;
      return parsed;
    } else if (arg == "--version") {
      parsed.action = Arguments::Action::Version;
      return parsed;
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (i == args.size()) return parsed;
  parsed.command = FindCommand(args[i]);
  if (!parsed.command) throw UsageError("unknown command " + args[i]);
  parsed.action = Arguments::Action::Command;
  ParseCommandWords(args.subspan(i + 1), parsed);
  return parsed;
}

}  // namespace tolvane
