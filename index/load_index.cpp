#include "index/load_index.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "contacts/append_journal.h"
#include "contacts/file_error.h"
#include "index/follow_appends.h"

namespace tolvane {
namespace {

// info.dat open for the load's reads, closed however the load ends.
struct DataFile {
  int fd = -1;
  FileInfo info;
  DataFile() = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile() {
    if (fd >= 0) Fs().Close(fd);
  }
  int Open(const std::string& path) {
    fd = OpenPlainFile(path, O_RDONLY, 0, &info);
    return fd < 0 ? fd : 0;
  }
  int Close() { return Fs().Close(std::exchange(fd, -1)); }
};

// Reads the labels of the open info.dat into the index, and keeps its last bytes in `tail`.
void ReadRecords(DataFile& data, ContactIndex& index, const LoadOptions& options,
                 const std::string& path, std::optional<std::string>& tail) {
  Check(ScanLabels(data.fd, data.info.size, index.TableToLoad(), options), path);  // closed by `data` then
  tail = ReadSeenTail(data.fd, data.info.size, path);
  Check(data.Close(), path);
}

template <typename Work>
void Loading(ContactFiles& files, ContactIndex& index, const LoadOptions& options, Work work) {
  index.BeginLoad();
  files.seen = {};
  files.seenTail.reset();
  try {
    work();
  } catch (...) {
    files.Abandon();
    index.EndLoad(options.threads);
    throw;
  }
  index.EndLoad(options.threads);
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

void LoadIndex(ContactFiles& files, ContactIndex& index, const LoadOptions& options) {
  LockRelease release{files};
  Loading(files, index, options, [&] {
    const std::string path = files.DataPath();
    files.dat.Bind(path);
    const bool exclusive = LockForLoad(files);
    if (exclusive) RecoverForLoad(files);
    DataFile data;
    int code = data.Open(path);
    if (code == -ENOENT) {  // no contact file yet: start an empty one
      code = files.dat.OpenCreate();
      if (!code) code = files.dat.Close();
      if (!code) code = data.Open(path);
    }
    Check(code, path);
    const FileStamp stamp = FileStamp::Of(data.info);
    // Other readers may read along from here on; writers wait until the load has ended.
    if (exclusive)
      Check(files.lock.Acquire(files.LockPath(), LockKind::Shared, files.lockWait), files.LockPath());
    ReadRecords(data, index, options, path, files.seenTail);
    files.seen = stamp;
  });
}

void ReadIndex(ContactFiles& files, ContactIndex& index, const LoadOptions& options) {
  Loading(files, index, options, [&] {
    DataFile data;
    Check(data.Open(files.DataPath()), files.DataPath());
    const FileStamp stamp = FileStamp::Of(data.info);
    ReadRecords(data, index, options, files.DataPath(), files.seenTail);
    files.seen = stamp;
  });
}

bool ReadShared(ContactFiles& files, const std::function<void()>& read) {
  FileInfo info;
  const int r = Fs().StatPath(files.DataPath(), &info);
  if (r == -ENOENT) return false;
  Check(r, files.DataPath());
  LockScope lock(files, LockKind::Shared);
  read();
  return true;
}

}  // namespace tolvane
