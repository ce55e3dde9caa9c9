// query TEXT: e-mail addresses for a mail program, in the form of mutt's query_command.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "exchange/notes_emails.h"
#include "find/find_pattern.h"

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

// Every e-mail address of an entry: its field's, then those of its notes lines, each once.
std::vector<std::string> EmailsOf(const Record& record) {
  std::vector<std::string> emails;
  if (const std::string_view field = FieldValue(record, "email1"); !field.empty()) emails.emplace_back(field);
  for (std::string& email : NotesEmails(record.notes))
    if (std::find(emails.begin(), emails.end(), email) == emails.end()) emails.push_back(std::move(email));
  return emails;
}

// An entry's lines of output, "address<TAB>name<TAB>label" an address, each with its line end.
std::string LinesOf(const Record& record, const std::vector<std::string>& emails,
                    std::string_view label) {
  const std::string rest = "\t" + NameOf(record) + "\t" + OutputText(label) + "\n";
  std::string lines;
  for (const std::string& email : emails) lines.append(OutputText(email)).append(rest);
  return lines;
}

std::string Heading(std::size_t n, const std::string& text) {
  const std::string count = n == 0 ? "no entries" : n == 1 ? "1 entry" : std::to_string(n) + " entries";
  return "Tolvane: " + count + " matching " + text;
}

}  // namespace

int RunQuery(Invocation& call) {
  const std::string& text = call.operands[0];
  // As Find matches; a character that the file cannot hold is in no entry.
  const std::optional<std::string> needle = SearchBytes(text);
  const FindPattern pattern(needle.value_or(std::string()));
  std::vector<std::string> lines(1);  // by ordinal; empty for an entry that is not offered
  ContactIndex index;
  if (!pattern.empty()) {
    ReadEntries(call.files, index, [&](std::size_t k, char, const Record* record) {
      std::string found;
      if (record) {
        const std::vector<std::string> emails = EmailsOf(*record);
        if (!emails.empty() && RecordMatches(*record, pattern))
          found = LinesOf(*record, emails, index.table().Label(k));
      }
      lines.push_back(std::move(found));
    });
  }
  const std::size_t n = lines.size() - std::count(lines.begin(), lines.end(), std::string());
  call.out.Line(Heading(n, text));
  const SortedIndex& list = index.list();
  for (std::size_t pos = 0; pos < list.Count(); ++pos) call.out.Write(lines[list.OrdinalAt(pos)]);
  return n == 0 ? 1 : 0;
}

}  // namespace tolvane
