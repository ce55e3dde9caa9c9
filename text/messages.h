#pragma once
// What the user is told when a command ends otherwise than it should, or finds something: the
// words of the desktop's error box and of the command line's messages, in plain text.

#include <string>

#include "contacts/contact_files.h"

namespace tolvane {

// The program's name, the caption of its main window and of its message boxes.
inline constexpr char kProgramName[] = "Tolvane";

// `changing`: the command would have changed the file (false for View, which only reads).
std::string ChangedOutsideMessage(bool changing = true);
std::string FolderBusyMessage();
// `reloaded`: the desktop loaded its list again after the failure, and says so.
std::string OutOfMemoryMessage(bool reloaded = true);
std::string UnexpectedErrorMessage(const std::string& what, bool reloaded = true);
std::string NoticeMessage(const Notice& notice);
// What the Find window says of its hits: how many records match, or that more match than the
// `hits` it shows. Empty for an empty query.
std::string FindSummaryMessage(bool queried, std::size_t hits, bool more);

}  // namespace tolvane
