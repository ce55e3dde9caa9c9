#include "sync/batch_rewrite.h"

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"

namespace tolvane {
namespace {

// info.dat copied whole into a new info.bak, whose count of records is checked.
void CopyAll(ContactFiles& files, std::size_t count) {
  TextFile& dat = files.dat;
  TextFile& bak = files.bak;
  dat.Bind(files.DataPath());
  bak.Bind(files.BackupPath());
  Check(dat.OpenRead());
  Check(bak.OpenReplace());
  bool found = false;
  Check(dat.CopyToMarkerLine(bak, found));
  std::size_t n = 0;
  for (; found; ++n) {
    Check(dat.TakeLine(nullptr, 0, &bak));
    Check(dat.CopyToMarkerLine(bak, found));
  }
  if (n != count) throw IndexMismatch();
  Check(dat.Close());
}

}  // namespace

WriteOutcome RewriteRecords(ContactFiles& files, std::size_t count,
                            const std::map<std::size_t, std::optional<Record>>& changes) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    TextFile& bak = files.bak;
    Check(AtomicReplace::CheckReplaceable(files.DataPath()));
    CopyAll(files, count);
    Check(bak.OpenRead());  // puts the copy in place as info.bak
    Check(dat.OpenReplace());
    bool found = false;
    Check(bak.CopyToMarkerLine(dat, found));
    for (std::size_t k = 1; found; ++k) {
      const auto change = changes.find(k);
      if (change == changes.end()) {
        Check(bak.TakeLine(nullptr, 0, &dat));
        Check(bak.CopyToMarkerLine(dat, found));
        continue;
      }
      Check(bak.TakeLine(nullptr, 0, nullptr));
      Check(bak.SkipToMarkerLine(found));
      if (!change->second) continue;
      const Record& r = *change->second;
      Check(dat.WriteLine(MarkerLine(r.kind)));
      for (const std::string& value : r.fields) Check(dat.WriteLine(value));
      Check(dat.WriteLine(r.notes));
    }
    Check(bak.Close());
    WriteOutcome outcome;
    if (const int r = dat.Close()) {
      if (!dat.changed()) throw FileError(r);
      outcome.flushError = r;
    }
    return outcome;
  });
}

}  // namespace tolvane
