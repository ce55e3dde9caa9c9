// Chooses between the command line and the desktop program. The command line has no Qt: it is
// handed the painter of the printed list for export --pdf.
#include <string>

#include "app/desktop.h"
#include "cli/cli.h"
#include "commands/phone_list_pages.h"

int main(int argc, char** argv) {
  std::string directory;
  if (!tolvane::IsDesktopStart(argc, argv, &directory)) return tolvane::RunCli(argc, argv, tolvane::PhoneListPdf);
  return tolvane::RunDesktop(1, argv, directory);  // -C DIR is no argument for Qt
}
