#include "exchange/notes_emails.h"

#include "contacts/record_format.h"
#include "exchange/notes_form.h"

namespace tolvane {

std::optional<std::string> EmailOfNotesLine(std::string_view line) {
  auto property = ReadNotesProperty(line);
  if (!property || property->property != "EMAIL" || property->parts.front().empty()) return std::nullopt;
  return std::move(property->parts.front());
}

std::vector<std::string> NotesEmails(std::string_view notes) {
  std::vector<std::string> emails;
  while (!notes.empty()) {
    const std::size_t end = notes.find(kLineEnd);
    if (auto email = EmailOfNotesLine(notes.substr(0, end))) emails.push_back(std::move(*email));
    notes.remove_prefix(end == std::string_view::npos ? notes.size() : end + kLineEnd.size());
  }
  return emails;
}

}  // namespace tolvane
