#include "contacts/rewrite.h"

#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"

namespace tolvane {
namespace {

// Copies info.bak into info.dat, giving record k's lines to `onRecordK` instead.
template <typename OnRecordK>
void WriteBack(ContactFiles& files, std::size_t k, OnRecordK onRecordK) {
  RecordTracker tracker;
  bool reached = false;
  while (!AtEnd(files.bak)) {
    const std::string_view line = NextLine(files.bak);
    const bool marker = tracker.Feed(line);
    if (tracker.Ordinal() != k) {
      Check(files.dat.WriteLine(line));
    } else if (marker) {
      reached = true;
      onRecordK(line);
    }
  }
  if (!reached) throw IndexMismatch();
  Check(files.bak.Close());
  Check(files.dat.Close());
}

}  // namespace

void CopyToBackup(ContactFiles& files, const IndexCheck& check) {
  WithFiles(files, [&] {
    files.dat.Bind(files.DataPath());
    files.bak.Bind(files.BackupPath());
    Check(files.dat.OpenRead());
    Check(files.bak.OpenReplace());
    RecordTracker tracker;
    bool matches = false;
    while (!AtEnd(files.dat)) {
      const std::string_view line = NextLine(files.dat);
      if (tracker.Feed(line) && tracker.Ordinal() == check.ordinal + 1)
        matches = check.labelOf(tracker.Finished()) == check.label;
      Check(files.bak.WriteLine(line));
    }
    if (tracker.Ordinal() == check.ordinal) matches = check.labelOf(tracker.Head()) == check.label;
    if (!matches || tracker.Ordinal() != check.count) throw IndexMismatch();
    Check(files.bak.OpenRead());  // puts the copy in place of the old backup first
    Check(files.dat.OpenReplace());
  });
}

void DeleteRecord(ContactFiles& files, std::size_t k) {
  WithFiles(files, [&] { WriteBack(files, k, [](std::string_view) {}); });
}

void ReplaceRecord(ContactFiles& files, std::size_t k, const Record& body) {
  WithFiles(files, [&] {
    RequireStorable(body);
    WriteBack(files, k, [&](std::string_view marker) {
      if (KindOfDigit(marker.size() > 2 ? marker[2] : 0) != &Kind(body.kind)) throw IndexMismatch();
      Check(files.dat.WriteLine(marker));
      for (const std::string& value : body.fields) Check(files.dat.WriteLine(value));
      Check(files.dat.WriteLine(body.notes));
    });
  });
}

}  // namespace tolvane
