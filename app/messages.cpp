#include "app/messages.h"

#include "index/messages.h"

namespace tolvane {

QString ChangedOutsideText(bool changing) {
  return QString::fromStdString(ChangedOutsideMessage(changing));
}
QString FolderBusyText() { return QString::fromStdString(FolderBusyMessage()); }
QString OutOfMemoryText() { return QString::fromStdString(OutOfMemoryMessage()); }
// The reason comes from the C++ library or the system, in the locale's encoding.
QString UnexpectedErrorText(const char* what) {
  return QString::fromLocal8Bit(UnexpectedErrorMessage(what));
}
QString NoticeText(const Notice& notice) { return QString::fromStdString(NoticeMessage(notice)); }

}  // namespace tolvane
