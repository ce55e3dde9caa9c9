#include "contacts/append_record.h"

#include "contacts/file_error.h"
#include "contacts/storable.h"

namespace tolvane {

WriteOutcome AppendRecord(ContactFiles& files, const Record& record) {
  return AppendRecords(files, std::span(&record, 1));
}

WriteOutcome AppendRecords(ContactFiles& files, std::span<const Record> records) {
  for (const Record& record : records) RequireStorable(record);
  if (records.empty()) return {};
  TextFile& dat = files.dat;
  return WithFiles(files, [&] {
    dat.Bind(files.DataPath());
    Check(dat.OpenAppend());
    for (const Record& record : records) {
      Check(dat.WriteLine(MarkerLine(record.kind)));
      for (const std::string& value : record.fields) Check(dat.WriteLine(value));
      Check(dat.WriteLine(record.notes));
    }
    WriteOutcome outcome;
    if (const int r = dat.Close()) {
      if (!dat.changed()) throw FileError(r);
      outcome.flushError = r;
    }
    return outcome;
  });
}

}  // namespace tolvane
