#pragma once

#include <string>

namespace tolvane {

// Runs the desktop program on the contact file of `directory` (empty: the current directory)
// until its main window closes; the process's exit status. Without a display it says so in one
// line and gives 1.
int RunDesktop(int argc, char** argv, const std::string& directory = {});

}  // namespace tolvane
