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
QString ErrorText(const std::exception_ptr& error, const Audience& to) {
  // UTF-8, as a path is and as Qt takes the locale's text to be on this system.
  return QString::fromStdString(MessageFor(error, to));
}
QString LoadFailureText(const std::exception_ptr& error) {
  // The plain words that name the file, as the command line says them.
  QString reason = ErrorText(error, kCommandLine);
  // The reason goes on the sentence: its capital, where it is no file's name, becomes small.
  if (!reason.isEmpty() && reason[0].isUpper() && reason.size() > 1 && reason[1].isLower())
    reason[0] = reason[0].toLower();
  return QStringLiteral("The address book could not be read: %1").arg(reason);
}
QString NoticeText(const Notice& notice) { return QString::fromStdString(NoticeMessage(notice)); }

}  // namespace tolvane
