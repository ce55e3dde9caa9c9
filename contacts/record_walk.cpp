#include "contacts/record_walk.h"

#include <string>

#include "contacts/record_blocks.h"
#include "contacts/record_reader.h"

namespace tolvane {

void WalkRecords(ContactFiles& files,
                 const std::function<void(std::size_t k, char digit, const Record* record)>& visit) {
  WithFiles(files, [&] {
    RecordBlocks blocks(files.DataPath());
    std::string block;
    Record record;
    std::size_t k = 1;
    while (blocks.Next(block)) {
      k += ForEachRecordSpan(block, [&](const RecordSpan& span) {
        visit(span.ordinal, span.digit, ToRecord(block, span, record) ? &record : nullptr);
      }, k);
    }
  });
}

}  // namespace tolvane
