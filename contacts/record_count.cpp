#include "contacts/record_count.h"

#include "contacts/record_blocks.h"
#include "contacts/record_reader.h"

namespace tolvane {

RecordCount CountRecords(const std::string& path) {
  RecordCount count;
  RecordBlocks blocks(path);
  std::string block;
  for (bool first = true; blocks.Next(block); first = false) {
    if (first) {
      const std::size_t records = FirstRecord(block);
      for (std::size_t at = 0; at < records; ++count.linesBefore) LineAt(block, at, at);
    }
    count.records += ForEachRecordSpan(block, [&](const RecordSpan& span) {
      const RecordCount::Odd odd{span.ordinal, span.digit, span.fieldLines};
      if (!span.kind)
        count.unknown.push_back(odd);
      else
        ++count.byKind[static_cast<int>(span.kind->kind) - 1];
      if (span.cutShort()) count.cutShort.push_back(odd);
    }, count.records + 1);
  }
  return count;
}

std::size_t RecordHolding(const std::string& path, std::int64_t at) {
  RecordBlocks blocks(path);
  std::string block;
  std::size_t k = 0;
  for (std::int64_t offset = 0; blocks.Next(block) && offset <= at;
       offset += static_cast<std::int64_t>(block.size())) {
    ForEachRecordSpan(block, [&](const RecordSpan& span) {
      if (offset + static_cast<std::int64_t>(span.begin) <= at) k = span.ordinal;
    }, k + 1);
  }
  return k;
}

}  // namespace tolvane
