#pragma once
// What the user is told when a command ends otherwise than it should, or finds something: the
// words of the desktop's error box and of the command line's messages, in plain text.

#include <string>

#include "contacts/contact_files.h"

namespace tolvane {

// `changing`: the command would have changed the file (false for View, which only reads).
std::string ChangedOutsideMessage(bool changing = true);
std::string FolderBusyMessage();
// `reloaded`: the desktop loaded its list again after the failure, and says so.
std::string OutOfMemoryMessage(bool reloaded = true);
std::string UnexpectedErrorMessage(const std::string& what, bool reloaded = true);
std::string NoticeMessage(const Notice& notice);

}  // namespace tolvane
