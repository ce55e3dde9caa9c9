// show LABEL: the entries of a label as the View window shows them.
#include <map>
#include <optional>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "index/collation.h"
#include "text/info_phrases.h"

namespace tolvane {
namespace {

void Show(Output& out, const Record& record) {
  for (const InfoRow& row : InfoRows(record))
    out.Line(row.text.empty() ? std::string(row.caption)
                              : std::string(row.caption) + " " + OutputText(row.text));
  std::string_view notes = record.notes;
  while (!notes.empty()) {
    const std::size_t end = notes.find("\r\n");
    out.Line("Notes: " + OutputText(notes.substr(0, end)));
    notes.remove_prefix(end == std::string_view::npos ? notes.size() : end + 2);
  }
}

}  // namespace

int RunShow(Invocation& call) {
  const std::string& wanted = call.operands[0];
  const std::optional<std::string> label = SearchBytes(wanted);
  // The records whose label is LABEL exactly, and those whose label is it but for case, by
  // exact bytes, then file order.
  using Found = std::map<std::pair<std::string, std::size_t>, Record>;
  Found exact, likeIt;
  ContactIndex index;
  if (label) {
    ReadEntries(call.files, index, [&](std::size_t k, char, const Record* record) {
      if (!record) return;
      const std::string_view own = index.table().Label(k);
      if (own == *label) exact.emplace(std::pair(std::string(own), k), *record);
      else if (exact.empty() && CompareNoCase(own, *label) == 0)
        likeIt.emplace(std::pair(std::string(own), k), *record);
    });
  }
  const Found& found = exact.empty() ? likeIt : exact;
  if (found.empty()) throw CommandFailed("No entry has the label \"" + wanted + "\".");
  bool first = true;
  for (const auto& [key, record] : found) {
    if (!first) call.out.Line("");
    Show(call.out, record);
    first = false;
  }
  return 0;
}

}  // namespace tolvane
