#include "contacts/read_record.h"

#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_reader.h"

namespace tolvane {

std::string LocateRecord(ContactFiles& files, std::size_t k) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    dat.Bind(files.DataPath());
    Check(dat.OpenRead());
    for (RecordRule rule;;) {
      bool found = false;
      Check(dat.SkipToMarkerLine(found));
      if (!found) throw IndexMismatch();  // the file ends before record k
      const std::string_view marker = NextLine(dat);
      rule.Next(marker);
      if (rule.ordinal() == k) return std::string(marker.substr(2, 1));
    }
  });
}

std::vector<std::string> ReadFixedFields(ContactFiles& files, char digit) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    RecordRule rule;
    rule.Open(digit);
    std::vector<std::string> values(rule.fieldCount());
    while (!AtEnd(dat) && !AtMarker(dat) && rule.Body() == RecordRule::Role::Field)
      Check(dat.ReadLine(values[rule.field()]));
    return values;
  });
}

std::string ReadNotes(ContactFiles& files) {
  return WithFiles(files, [&] {
    TextFile& dat = files.dat;
    std::string notes;
    for (bool first = true; !AtEnd(dat) && !AtMarker(dat); first = false) {
      if (!first) notes.append(kLineEnd);
      notes.append(NextLine(dat));
    }
    return notes;
  });
}

}  // namespace tolvane
