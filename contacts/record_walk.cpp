#include "contacts/record_walk.h"

#include "contacts/checked_io.h"
#include "contacts/record_head.h"

namespace tolvane {

void WalkRecords(ContactFiles& files,
                 const std::function<void(std::size_t k, char digit, const Record* record)>& visit) {
  WithFiles(files, [&] {
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    Check(dat.OpenRead());
    Record record;
    for (std::size_t k = 1;; ++k) {
      bool found = false;
      Check(dat.SkipToMarkerLine(found));
      if (!found) break;
      const char digit = DigitOf(NextLine(dat));
      const KindInfo* kind = KindOfDigit(digit);
      if (!kind) {
        visit(k, digit, nullptr);
        continue;
      }
      record.kind = kind->kind;
      record.fields.assign(kind->fields.size(), {});
      record.notes.clear();
      bool marker = false;
      for (std::string& value : record.fields) {
        Check(dat.AtMarkerLine(marker));
        if (marker || AtEnd(dat)) break;
        Check(dat.ReadLine(value));
      }
      // The notes: the lines up to the next marker line; none when the fields ran short.
      bool first = true;
      while (!marker && !AtEnd(dat)) {
        Check(dat.AtMarkerLine(marker));
        if (marker) break;
        if (!first) record.notes += "\r\n";
        record.notes += NextLine(dat);
        first = false;
      }
      visit(k, digit, &record);
    }
    Check(dat.Close());
  });
}

}  // namespace tolvane
