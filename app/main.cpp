// Chooses between the command line and the desktop program.
#include <string>

#include "app/desktop.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
  std::string directory;
  if (!tolvane::IsDesktopStart(argc, argv, &directory)) return tolvane::RunCli(argc, argv);
  return tolvane::RunDesktop(1, argv, directory);  // -C DIR is no argument for Qt
}
