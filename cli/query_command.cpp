// query TEXT: e-mail addresses for a mail program, in the form of mutt's query_command.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"

namespace tolvane {
namespace {

// The name a mail program shows: a Person's first name and last name, a Company's name.
std::string NameOf(const Record& record) {
  if (record.kind != RecordKind::Person) return OutputText(FieldValue(record, "Name1"));
  const std::string_view first = FieldValue(record, "firstname1"), last = FieldValue(record, "lastname1");
  std::string name(first);
  if (!first.empty() && !last.empty()) name += ' ';
  return OutputText(name.append(last));
}

std::string Heading(std::size_t n, const std::string& text) {
  const std::string count = n == 0 ? "no entries" : n == 1 ? "1 entry" : std::to_string(n) + " entries";
  return "Tolvane: " + count + " matching " + text;
}

}  // namespace

int RunQuery(Invocation& call) {
  const std::string& text = call.operands[0];
  const std::optional<std::string> needle = SearchBytes(text);
  std::vector<std::string> lines(1);  // by ordinal; empty for a record that is not found
  ContactIndex index;
  if (needle) {
    ReadEntries(call.files, index, [&](std::size_t k, char, const Record* record) {
      const bool found = record && !FieldValue(*record, "email1").empty() && RecordHolds(*record, *needle);
      lines.push_back(found ? OutputText(FieldValue(*record, "email1")) + "\t" + NameOf(*record) +
                                  "\t" + OutputText(index.table().Label(k))
                            : "");
    });
  }
  const std::size_t n = lines.size() - std::count(lines.begin(), lines.end(), std::string());
  call.out.Line(Heading(n, text));
  const SortedIndex& list = index.list();
  for (std::size_t pos = 0; pos < list.Count(); ++pos)
    if (const std::string& line = lines[list.OrdinalAt(pos)]; !line.empty()) call.out.Line(line);
  return n == 0 ? 1 : 0;
}

}  // namespace tolvane
