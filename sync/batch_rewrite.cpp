#include "sync/batch_rewrite.h"

#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/rewrite.h"

namespace tolvane {

WriteOutcome RewriteRecords(ContactFiles& files, std::size_t count,
                            const std::map<std::size_t, std::optional<Record>>& changes) {
  return WithFiles(files, [&] {
    TextFile& old = files.bak;  // info.dat as it is, which becomes info.bak
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    old.Bind(files.DataPath());
    Check(old.OpenRead());
    Check(dat.OpenReplace());  // an info.dat that cannot be replaced is refused here
    bool found = false;
    Check(old.CopyToMarkerLine(dat, found));
    std::size_t k = 0;
    while (found) {
      const auto change = changes.find(++k);
      if (change == changes.end()) {
        Check(old.TakeLine(nullptr, 0, &dat));
        Check(old.CopyToMarkerLine(dat, found));
        continue;
      }
      Check(old.TakeLine(nullptr, 0, nullptr));
      Check(old.SkipToMarkerLine(found));
      if (!change->second) continue;
      const Record& r = *change->second;
      Check(dat.WriteLine(MarkerLine(r.kind)));
      for (const std::string& value : r.fields) Check(dat.WriteLine(value));
      Check(dat.WriteLine(r.notes));
    }
    if (k != count) throw IndexMismatch();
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

}  // namespace tolvane
