#include "app/messages.h"

#include "contacts/file_error.h"

namespace tolvane {
namespace {

QString Reason(int code) { return QString::fromStdString(FileErrorMessage(code)); }

}  // namespace

QString ChangedOutsideText() {
  return QStringLiteral(
      "The contact file was changed outside Tolvane, so nothing was changed. The list has been "
      "loaded again from the file.");
}

QString FolderBusyText() {
  return QStringLiteral(
      "Another program is changing the contact file, so nothing was changed. Please try again "
      "in a moment.");
}

QString OutOfMemoryText() {
  return QStringLiteral(
      "There was not enough memory to finish the command. The contact file is whole; the list "
      "has been loaded again from it.");
}

QString UnexpectedErrorText(const char* what) {
  return QStringLiteral("The command could not be finished (%1). The contact file is whole; the "
                        "list has been loaded again from it.")
      .arg(QString::fromLocal8Bit(what));
}

QString NoticeText(const Notice& notice) {
  switch (notice.kind) {
    case Notice::Kind::JournalSetAside:
      return QStringLiteral(
          "A note left by an unfinished Add (info.dat.undo) does not fit the contact file as it "
          "is now, so it was not used: it has been renamed info.dat.undo.stale. The contact file "
          "was not changed.");
    case Notice::Kind::JournalStuck:
      return QStringLiteral(
                 "A note left by an unfinished Add (info.dat.undo) could be neither used nor set "
                 "aside (%1). The contact file was not changed, and no entry can be stored until "
                 "the note is dealt with.")
          .arg(Reason(notice.code));
    case Notice::Kind::Reloaded:
      return QStringLiteral(
          "The contact file had been changed by another program, so the list was loaded again "
          "from it before your entry was added.");
    case Notice::Kind::NotFlushed:
      return QStringLiteral(
                 "The change was made, but it could not be made lasting on the disk (%1). It may "
                 "be lost if the computer stops before the disk has caught up.")
          .arg(Reason(notice.code));
  }
  return {};
}

}  // namespace tolvane
