#include "index/load_index.h"

#include <cerrno>

#include "contacts/append_journal.h"
#include "contacts/checked_io.h"
#include "contacts/record_head.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// Reads the records of the open info.dat into the index.
void ReadRecords(TextFile& dat, ContactIndex& index) {
  RecordHead head;
  std::string marker;
  bool found = false;
  Check(dat.SkipToMarkerLine(found));
  while (found) {
    marker.clear();
    Check(dat.TakeLine(&marker, 3, nullptr));
    ReadHead(dat, marker, head);
    index.Loaded(LabelOf(head));
    Check(dat.SkipToMarkerLine(found));
  }
  Check(dat.Close());
}

template <typename Work>
void Loading(ContactFiles& files, ContactIndex& index, Work work) {
  index.BeginLoad();
  files.seen = {};
  try {
    work();
  } catch (...) {
    files.Abandon();
    index.EndLoad();
    throw;
  }
  index.EndLoad();
}

// Lets go of the folder's lock however the load ends.
struct LockRelease {
  ContactFiles& files;
  ~LockRelease() { files.lock.Release(); }
};

// Takes the lock for the start-up load: exclusive when the folder can be written, so that an
// interrupted append can be put back, else shared. Whether it is exclusive.
bool LockForLoad(ContactFiles& files) {
  int r = files.lock.Acquire(files.LockPath(), LockKind::Exclusive, files.lockWait);
  if (r == 0) return true;
  if (r != -EAGAIN) r = files.lock.Acquire(files.LockPath(), LockKind::Shared, files.lockWait);
  // Without a lock file to lock (a read-only folder without one, a planted link), the file
  // is still read: nobody can write here through Tolvane either.
  if (r == -EAGAIN) throw FolderBusy();
  return false;
}

void RecoverForLoad(ContactFiles& files) {
  JournalFinding finding;
  if (const int r = RecoverAppend(files.DataPath(), &finding))
    files.notices.push_back({Notice::Kind::JournalStuck, r});
  else if (finding == JournalFinding::SetAside)
    files.notices.push_back({Notice::Kind::JournalSetAside});
  RemoveLeftoverTemps(files.Directory());
}

}  // namespace

void LoadIndex(ContactFiles& files, ContactIndex& index) {
  LockRelease release{files};
  Loading(files, index, [&] {
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    const bool exclusive = LockForLoad(files);
    if (exclusive) RecoverForLoad(files);
    int code = dat.OpenRead();
    if (code == -ENOENT) {  // no contact file yet: start an empty one
      code = dat.OpenCreate();
      if (!code) code = dat.OpenRead();
    }
    Check(code);
    const FileStamp stamp = FileStamp::Of(dat.info());
    // Other readers may read along from here on; writers wait until the load has ended.
    if (exclusive) Check(files.lock.Acquire(files.LockPath(), LockKind::Shared, files.lockWait));
    ReadRecords(dat, index);
    files.seen = stamp;
  });
}

void ReadIndex(ContactFiles& files, ContactIndex& index) {
  Loading(files, index, [&] {
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    Check(dat.OpenRead());
    const FileStamp stamp = FileStamp::Of(dat.info());
    ReadRecords(dat, index);
    files.seen = stamp;
  });
}

bool ReadShared(ContactFiles& files, const std::function<void()>& read) {
  FileInfo info;
  const int r = Fs().StatPath(files.DataPath(), &info);
  if (r == -ENOENT) return false;
  Check(r);
  LockScope lock(files, LockKind::Shared);
  read();
  return true;
}

}  // namespace tolvane
