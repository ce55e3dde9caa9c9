#include "entries/entry_operations.h"

#include <cerrno>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"
#include "contacts/storable.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// Whether info.dat is still what this program last read or wrote. A missing file counts as
// unchanged here: the command's own open then reports it as the file error it is.
bool Unchanged(const ContactFiles& files) {
  FileInfo info;
  const int r = Fs().StatPath(files.DataPath(), &info);
  if (r == -ENOENT) return true;
  Check(r);
  return FileStamp::Of(info) == files.seen;
}

void RequireUnchanged(const ContactFiles& files) {
  if (!Unchanged(files)) throw IndexMismatch();
}

void Note(ContactFiles& files, const WriteOutcome& outcome) {
  if (outcome.flushError) files.notices.push_back({Notice::Kind::NotFlushed, outcome.flushError});
}

}  // namespace

void AddEntry(ContactFiles& files, ContactIndex& index, const Record& record) {
  RequireStorable(record);
  LockScope lock(files, LockKind::Exclusive);
  RecoverInterruptedAppend(files);
  if (!Unchanged(files)) {
    ReadIndex(files, index);
    files.notices.push_back({Notice::Kind::Reloaded});
  }
  WriteOutcome outcome;
  try {
    outcome = AppendRecord(files, record);
  } catch (const FileError&) {
    // The old bytes are back, written anew: the file is still the one the index mirrors,
    // unless a note is left to put them back later.
    FileInfo info, note;
    if (Fs().StatLink(JournalPathOf(files.DataPath()), &note) == -ENOENT &&
        Fs().StatPath(files.DataPath(), &info) == 0)
      files.seen = FileStamp::Of(info);
    throw;
  }
  files.seen = FileStamp::Of(files.dat.info());
  index.Added(MakeLabel(record));
  Note(files, outcome);
}

void DeleteEntry(ContactFiles& files, ContactIndex& index, std::size_t k) {
  LockScope lock(files, LockKind::Exclusive);
  RecoverInterruptedAppend(files);
  RequireUnchanged(files);
  const WriteOutcome outcome = CopyToBackup(files, index.CheckFor(k)).DeleteRecord(k);
  files.seen = FileStamp::Of(files.dat.info());
  index.Deleted(k);
  Note(files, outcome);
}

void EditEntry(ContactFiles& files, ContactIndex& index, std::size_t k, const Record& record) {
  RequireStorable(record);  // before the lock, and before info.bak is touched
  LockScope lock(files, LockKind::Exclusive);
  RecoverInterruptedAppend(files);
  RequireUnchanged(files);
  const WriteOutcome outcome = CopyToBackup(files, index.CheckFor(k)).ReplaceRecord(k, record);
  files.seen = FileStamp::Of(files.dat.info());
  index.Edited(k, MakeLabel(record));
  Note(files, outcome);
}

std::optional<Record> FetchEntry(ContactFiles& files, const ContactIndex& index, std::size_t k) {
  LockScope lock(files, LockKind::Shared);
  RequireUnchanged(files);
  return FetchRecord(files, index, k);
}

}  // namespace tolvane
