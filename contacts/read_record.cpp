#include "contacts/read_record.h"

#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_head.h"
#include "contacts/record_kind.h"

namespace tolvane {

std::string LocateRecord(ContactFiles& files, std::size_t k) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    Check(dat.OpenRead());
    for (std::size_t passed = 0;; ++passed) {
      bool found = false;
      Check(dat.SkipToMarkerLine(found));
      if (!found) throw IndexMismatch();  // the file ends before record k
      const std::string_view marker = NextLine(dat);
      if (passed + 1 == k) return std::string(marker.substr(2, 1));
    }
  });
}

std::vector<std::string> ReadFixedFields(ContactFiles& files, char digit) {
  return WithFiles(files, [&] {
    const KindInfo* kind = KindOfDigit(digit);
    std::vector<std::string> values(kind ? kind->fields.size() : 0);
    // A marker line always starts the next record: a record cut short by one keeps its
    // missing fields empty, as every other reader of the file sees it.
    for (std::string& value : values) {
      if (AtMarker(files.dat)) break;
      Check(files.dat.ReadLine(value));
    }
    return values;
  });
}

std::string ReadNotes(ContactFiles& files) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    std::string notes;
    if (AtEnd(dat) || AtMarker(dat)) return notes;
    Check(dat.ReadLine(notes));
    while (!AtEnd(dat)) {
      const std::string_view line = NextLine(dat);
      if (IsMarkerLine(line)) break;
      notes.append("\r\n").append(line);
    }
    return notes;
  });
}

}  // namespace tolvane
