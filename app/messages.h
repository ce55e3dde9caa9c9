#pragma once
// What the user is told when a command ends otherwise than it should, or finds something, as the
// error box shows it (the words are text/messages.h).

#include <QString>

#include "contacts/contact_files.h"

namespace tolvane {

QString ChangedOutsideText(bool changing = true);  // false for View, which only reads
QString FolderBusyText();
// `reloaded`: the list was loaded again after the failure, and the text says so.
QString OutOfMemoryText(bool reloaded = true);
QString UnexpectedErrorText(const char* what, bool reloaded = true);
QString NoticeText(const Notice& notice);

}  // namespace tolvane
