// duplicates [--tsv]: the groups of entries that are the same person or company.
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "exchange/duplicates.h"

namespace tolvane {
namespace {

// The columns after the label, as --help names them.
std::string Values(std::size_t k, const Record& record) {
  std::string line = std::string("\t") + KindName(Kind(record.kind).digit) + "\t" + std::to_string(k);
  for (const std::string& value : record.fields) line.append("\t").append(OutputText(value));
  return line.append("\t").append(OutputText(record.notes));
}

}  // namespace

int RunDuplicates(Invocation& call) {
  std::vector<std::optional<Record>> records;
  ContactIndex index;
  ReadEntries(call.files, index, [&](std::size_t, char, const Record* record) {
    records.push_back(record ? std::optional<Record>(*record) : std::nullopt);
  });
  const auto groups = FindDuplicates(records);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g) call.out.Line("");
    for (std::size_t k : groups[g]) {
      std::string line = OutputText(index.table().Label(k));
      if (call.Has("--tsv")) line += Values(k, *records[k - 1]);
      call.out.Line(line);
    }
  }
  return groups.empty() ? 1 : 0;
}

}  // namespace tolvane
