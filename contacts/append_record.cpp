#include "contacts/append_record.h"

#include <functional>

#include "contacts/file_error.h"
#include "contacts/storable.h"

namespace tolvane {

WriteOutcome AppendRecord(ContactFiles& files, const Record& record) {
  return AppendRecords(files, std::span(&record, 1));
}

namespace {

// One append of what `write` writes: all of it or, after a failure, none.
WriteOutcome Append(ContactFiles& files, const std::function<void(TextFile&)>& write) {
  TextFile& dat = files.dat;
  return WithFiles(files, [&] {
    dat.Bind(files.DataPath());
    Check(dat.OpenAppend());
    write(dat);
    return CloseWritten(dat);
  });
}

}  // namespace

WriteOutcome AppendRecords(ContactFiles& files, std::span<const Record> records) {
  for (const Record& record : records) RequireStorable(record);
  if (records.empty()) return {};
  return Append(files, [&](TextFile& dat) {
    for (const Record& record : records) WriteRecord(dat, MarkerLine(record.kind), record);
  });
}

WriteOutcome AppendEncoded(ContactFiles& files, std::span<const std::string_view> records) {
  if (records.empty()) return {};
  return Append(files, [&](TextFile& dat) {
    std::size_t bytes = 0;
    for (const std::string_view record : records) bytes += record.size() + 2;
    dat.ReserveOutput(bytes);
    for (const std::string_view record : records) Check(dat.WriteLine(record));
  });
}

}  // namespace tolvane
