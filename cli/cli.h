#pragma once
// The command line: `tolvane COMMAND ...` does its work without a display and exits.

#include <span>
#include <string>

#include "cli/output.h"
#include "exchange/phone_list.h"

namespace tolvane {

// Whether the arguments (argv as main has it) start the desktop program: there are none but
// -C DIR. `directory` receives DIR, or empty for the current directory.
bool IsDesktopStart(int argc, char** argv, std::string* directory);
// Runs the command that argv names on stdout and stderr: the process's exit status. `pdf`
// writes the PDF of `export --pdf`; without it, that export fails.
int RunCli(int argc, char** argv, const PdfMaker& pdf = {});
// The same with the arguments after the program's name and the streams given.
int RunCli(std::span<const std::string> args, Output& out, Output& err, const PdfMaker& pdf = {});

}  // namespace tolvane
