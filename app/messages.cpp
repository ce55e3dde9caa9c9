#include "app/messages.h"

#include "text/messages.h"

namespace tolvane {

QString ChangedOutsideText(bool changing) {
  return QString::fromStdString(ChangedOutsideMessage(changing));
}
QString FolderBusyText() { return QString::fromStdString(FolderBusyMessage()); }
QString OutOfMemoryText(bool reloaded) {
  return QString::fromStdString(OutOfMemoryMessage(reloaded));
}
// The reason comes from the C++ library or the system, in the locale's encoding.
QString UnexpectedErrorText(const char* what, bool reloaded) {
  return QString::fromLocal8Bit(UnexpectedErrorMessage(what, reloaded));
}
QString NoticeText(const Notice& notice) { return QString::fromStdString(NoticeMessage(notice)); }

}  // namespace tolvane
