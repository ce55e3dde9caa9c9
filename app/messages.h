#pragma once
// What the user is told when a command ends otherwise than it should, or finds something, as the
// error box shows it (the words are index/messages.h).

#include <QString>

#include "contacts/contact_files.h"

namespace tolvane {

QString ChangedOutsideText(bool changing = true);  // false for View, which only reads
QString FolderBusyText();
QString OutOfMemoryText();
QString UnexpectedErrorText(const char* what);
QString NoticeText(const Notice& notice);

}  // namespace tolvane
