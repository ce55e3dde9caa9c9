#include "contacts/append_record.h"

#include "contacts/file_error.h"
#include "contacts/storable.h"

namespace tolvane {

void AppendRecord(ContactFiles& files, const Record& record) {
  RequireStorable(record);
  TextFile& dat = files.dat;
  WithFiles(files, [&] {
    dat.Bind(files.DataPath());
    Check(dat.OpenAppend());
    Check(dat.WriteLine(MarkerLine(record.kind)));
    for (const std::string& value : record.fields) Check(dat.WriteLine(value));
    Check(dat.WriteLine(record.notes));
    Check(dat.Close());
  });
}

}  // namespace tolvane
