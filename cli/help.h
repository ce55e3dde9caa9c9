#pragma once
// What --help and --version print, and the short usage line of a usage error.

#include <string>

namespace tolvane {

std::string HelpText();
std::string VersionText();
std::string UsageLine();

}  // namespace tolvane
