#include "contacts/contact_files.h"

#include <cerrno>

#include "contacts/append_journal.h"
#include "contacts/file_error.h"

namespace tolvane {

LockScope::LockScope(ContactFiles& files, LockKind kind) : files_(files) {
  const int r = files.lock.Acquire(files.LockPath(), kind, files.lockWait);
  if (r == -EAGAIN) throw FolderBusy();
  Check(r, files.LockPath());
}

void RecoverInterruptedAppend(ContactFiles& files) {
  JournalFinding finding;
  Check(RecoverAppend(files.DataPath(), &finding), JournalPathOf(files.DataPath()));
  if (finding == JournalFinding::SetAside) files.notices.push_back({Notice::Kind::JournalSetAside});
}

void ContactFiles::HoldRetiredBackup(int fd) {
  ReleaseRetiredBackup();
  retiredBackup_ = fd;
}

void ContactFiles::ReleaseRetiredBackup() {
  if (retiredBackup_ < 0) return;
  Fs().Close(std::exchange(retiredBackup_, -1));  // a read-only file: a failed close loses nothing
}

WriteOutcome CloseWritten(TextFile& dat) {
  WriteOutcome outcome;
  if (const int r = dat.Close()) {
    if (!dat.changed()) throw FileError(r);
    outcome.flushError = r;
  }
  return outcome;
}

FileStamp CurrentStamp(const ContactFiles& files) {
  FileInfo info;
  const int r = Fs().StatPath(files.DataPath(), &info);
  if (r == -ENOENT) return {};
  Check(r, files.DataPath());
  return FileStamp::Of(info);
}

bool StillAsSeen(const ContactFiles& files) {
  const FileStamp now = CurrentStamp(files);
  return !now.known() || now == files.seen;
}

}  // namespace tolvane
