#include "contacts/rewrite.h"

#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"

namespace tolvane {
namespace {

// Copies info.bak into info.dat, giving record k's marker line to `onRecordK` in place of the
// record, whose other lines are dropped.
template <typename OnRecordK>
void WriteBack(ContactFiles& files, std::size_t k, OnRecordK onRecordK) {
  bool found = false;
  Check(files.bak.CopyToMarkerLine(files.dat, found));  // lines before the first record
  bool reached = false;
  for (std::size_t ordinal = 1; found; ++ordinal) {
    const std::string_view marker = NextLine(files.bak);
    if (ordinal == k) {
      reached = true;
      onRecordK(marker);
      Check(files.bak.SkipToMarkerLine(found));
    } else {
      Check(files.dat.WriteLine(marker));
      Check(files.bak.CopyToMarkerLine(files.dat, found));
    }
  }
  if (!reached) throw IndexMismatch();
  Check(files.bak.Close());
  Check(files.dat.Close());
}

}  // namespace

void CopyToBackup(ContactFiles& files, const IndexCheck& check) {
  WithFiles(files, [&] {
    TextFile& dat = files.dat;
    TextFile& bak = files.bak;
    dat.Bind(files.DataPath());
    bak.Bind(files.BackupPath());
    Check(dat.OpenRead());
    Check(bak.OpenReplace());
    bool found = false;
    Check(dat.CopyToMarkerLine(bak, found));  // lines before the first record
    std::size_t count = 0;
    bool matches = false;
    RecordHead head;
    while (found) {
      const std::string_view marker = NextLine(dat);
      Check(bak.WriteLine(marker));
      if (++count == check.ordinal) {
        ReadHead(dat, marker, head, &bak);
        matches = check.labelOf(head) == check.label;
      }
      Check(dat.CopyToMarkerLine(bak, found));
    }
    if (!matches || count != check.count) throw IndexMismatch();
    Check(dat.CheckReplaceable());  // an info.dat that cannot be replaced keeps the old backup
    Check(bak.OpenRead());          // puts the copy in place of the old backup first
    Check(dat.OpenReplace());
  });
}

void DeleteRecord(ContactFiles& files, std::size_t k) {
  WithFiles(files, [&] { WriteBack(files, k, [](std::string_view) {}); });
}

void ReplaceRecord(ContactFiles& files, std::size_t k, const Record& body) {
  WithFiles(files, [&] {
    RequireStorable(body);
    WriteBack(files, k, [&](std::string_view marker) {
      if (KindOfDigit(DigitOf(marker)) != &Kind(body.kind)) throw IndexMismatch();
      Check(files.dat.WriteLine(marker));
      for (const std::string& value : body.fields) Check(files.dat.WriteLine(value));
      Check(files.dat.WriteLine(body.notes));
    });
  });
}

}  // namespace tolvane
