#include "contacts/record_lines.h"

#include "contacts/file_error.h"
#include "contacts/record_format.h"

namespace tolvane {

std::string EncodeRecord(const Record& record, std::string_view markerLine) {
  std::string text(markerLine);
  for (const std::string& value : record.fields) text.append(kLineEnd).append(value);
  return text.append(kLineEnd).append(record.notes);
}

std::string EncodeRecord(const Record& record) { return EncodeRecord(record, MarkerLine(record.kind)); }

void WriteRecord(TextFile& out, std::string_view markerLine, const Record& record) {
  Check(out.WriteLine(EncodeRecord(record, markerLine)));
}

std::string_view MarkerLineOf(std::string_view recordText) {
  return recordText.substr(0, recordText.find(kLineEnd));
}

}  // namespace tolvane
