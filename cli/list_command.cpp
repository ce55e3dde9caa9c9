// list [--tsv] [TEXT]: the labels in the list's order, or one line of columns an entry.
#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"

namespace tolvane {
namespace {

// The columns after the label and the kind, as --help names them.
std::string Columns(std::size_t k, const Record* record) {
  static constexpr const char* kFields[] = {"email1", "phone1", "ws1"};
  static constexpr const char* kSiteFields[] = {"", "", "Address1"};
  std::string line = "\t" + std::to_string(k);
  const bool site = record && record->kind == RecordKind::Site;
  for (const char* name : site ? kSiteFields : kFields)
    line.append("\t").append(record ? OutputText(FieldValue(*record, name)) : "");
  return line;
}

}  // namespace

int RunList(Invocation& call) {
  const bool tsv = call.Has("--tsv");
  std::optional<std::string> needle;
  if (!call.operands.empty()) {
    needle = SearchBytes(call.operands[0]);
    if (!needle) return 0;  // a character the file cannot hold: nothing matches
  }
  // Only what the output needs is kept of each record: whether it matched, and its columns.
  std::vector<char> kept(1, 0);
  std::vector<std::string> tails(1);
  ContactIndex index;
  ReadEntries(call.files, index, [&](std::size_t k, char digit, const Record* record) {
    const bool keep = !needle || (record && RecordHolds(*record, *needle));
    kept.push_back(keep);
    tails.push_back(keep && tsv ? std::string("\t") + KindName(digit) + Columns(k, record) : "");
  });
  const SortedIndex& list = index.list();
  for (std::size_t pos = 0; pos < list.Count(); ++pos) {
    const std::size_t k = list.OrdinalAt(pos);
    if (kept[k]) call.out.Line(OutputText(list.Text(pos)) + tails[k]);
  }
  return 0;
}

}  // namespace tolvane
