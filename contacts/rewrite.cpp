#include "contacts/rewrite.h"

#include <stdexcept>

#include "contacts/atomic_replace.h"
#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"

namespace tolvane {

Rewrite::Rewrite(Rewrite&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)), check_(std::move(other.check_)) {}

Rewrite::~Rewrite() {
  if (files_) files_->Abandon();  // neither change was made: info.dat was only read
}

WriteOutcome Rewrite::WriteBack(std::size_t k, const Record* body) {
  if (!files_) throw std::logic_error("a rewrite makes one change");
  ContactFiles& files = *std::exchange(files_, nullptr);
  return WithFiles(files, [&] {
    TextFile& old = files.bak;  // info.dat as it is, which becomes info.bak
    TextFile& dat = files.dat;
    Check(dat.OpenReplace());  // an info.dat that cannot be replaced is refused here
    bool found = false;
    Check(old.CopyToMarkerLine(dat, found));  // lines before the first record
    std::size_t count = 0;
    bool matches = false;
    RecordHead head;
    std::string marker;
    while (found) {
      const bool changed = ++count == k;
      marker.clear();
      // The marker line goes on as it is, even before a new body; only a deleted record
      // loses it.
      Check(old.TakeLine(&marker, 3, changed && !body ? nullptr : &dat));
      if (count == check_.ordinal()) {
        ReadHead(old, marker, head, changed ? nullptr : &dat);
        matches = check_.Matches(head);
      }
      if (!changed) {
        Check(old.CopyToMarkerLine(dat, found));
        continue;
      }
      if (body) {
        if (KindOfDigit(DigitOf(marker)) != &Kind(body->kind)) throw IndexMismatch();
        for (const std::string& value : body->fields) Check(dat.WriteLine(value));
        Check(dat.WriteLine(body->notes));
      }
      Check(old.SkipToMarkerLine(found));
    }
    if (!matches || count != check_.count() || k < 1 || k > count) throw IndexMismatch();
    Check(old.Close());
    Check(dat.FinishReplace());
    KeepOldAsBackup(files);
    WriteOutcome outcome;
    if (const int r = dat.Close()) {
      if (!dat.changed()) throw FileError(r);
      outcome.flushError = r;
    }
    return outcome;
  });
}

void KeepOldAsBackup(ContactFiles& files) {
  // One flush of the folder makes both renames lasting when they share it: the new info.dat's
  // commit makes it.
  AtomicReplace backup;
  Check(backup.OpenNameAsCopyOf(files.BackupPath(), files.DataPath()));
  Check(backup.Commit(!backup.BesideSource()));
}

WriteOutcome Rewrite::DeleteRecord(std::size_t k) { return WriteBack(k, nullptr); }

WriteOutcome Rewrite::ReplaceRecord(std::size_t k, const Record& body) {
  if (files_) {
    try {
      RequireStorable(body);
    } catch (...) {
      files_->Abandon();  // before anything is written
      files_ = nullptr;
      throw;
    }
  }
  return WriteBack(k, &body);
}

Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check) {
  return WithFiles(files, [&] {
    files.dat.Bind(files.DataPath());
    files.bak.Bind(files.DataPath());
    Check(files.bak.OpenRead());
    return Rewrite(files, check);
  });
}

}  // namespace tolvane
