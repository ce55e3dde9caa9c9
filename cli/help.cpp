#include "cli/help.h"

#include <string_view>

#include "cli/command_table.h"

namespace tolvane {
namespace {

// Each line of `text`, indented by `indent`.
std::string Indented(std::string_view text, std::string_view indent) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.append(indent).append(text.substr(0, end)).append("\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

std::string UsageLine() { return "Usage: tolvane [-C DIR] [COMMAND [ARGUMENT...]]; see tolvane --help"; }

std::string VersionText() { return "Tolvane " TOLVANE_VERSION "\n"; }

std::string HelpText() {
  std::string text =
      "Usage: tolvane [-C DIR] [COMMAND [ARGUMENT...]]\n"
      "\n"
      "Without a command, starts the desktop address book. A command works without a display\n"
      "and writes its text in UTF-8 to the standard output. The address book is the file\n"
      "info.dat of the current directory, or of DIR with -C DIR. The commands change nothing:\n"
      "they read under the folder's shared lock (info.lck, made when missing) and never create\n"
      "info.dat; without one, list prints nothing, show and query find nothing, check fails.\n"
      "\n"
      "Commands:\n";
  for (const CommandSpec& spec : Commands()) {
    text.append("  ").append(spec.name);
    if (*spec.synopsis) text.append(" ").append(spec.synopsis);
    text.append("\n").append(Indented(spec.help, "    "));
  }
  text +=
      "\n"
      "Options:\n"
      "  -C DIR     work on DIR/info.dat\n"
      "  --help     print this text\n"
      "  --version  print the version\n"
      "\n"
      "Exit status: 0 on success, 1 when the work failed or found nothing (a message on the\n"
      "standard error says why, unless the command's output says it), 2 for wrong usage.\n";
  return text;
}

}  // namespace tolvane
