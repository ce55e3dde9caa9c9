#include "exchange/notes_emails.h"

#include "contacts/record_format.h"
#include "exchange/notes_names.h"

namespace tolvane {

std::optional<std::string_view> EmailOfNotesLine(std::string_view line) {
  constexpr std::string_view kCaption = notes_name::kEmail, kOpen = " (", kClose = "): ", kColon = ": ";
  if (!line.starts_with(kCaption)) return std::nullopt;
  line.remove_prefix(kCaption.size());
  if (line.starts_with(kOpen)) {
    // Types such as Apple's labels may hold parentheses of their own: they end at "): ".
    const std::size_t close = line.find(kClose, kOpen.size());
    if (close == std::string_view::npos || close == kOpen.size()) return std::nullopt;
    line.remove_prefix(close + kClose.size());
  } else if (line.starts_with(kColon)) {
    line.remove_prefix(kColon.size());
  } else {
    return std::nullopt;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

std::vector<std::string_view> NotesEmails(std::string_view notes) {
  std::vector<std::string_view> emails;
  while (!notes.empty()) {
    const std::size_t end = notes.find(kLineEnd);
    if (const auto email = EmailOfNotesLine(notes.substr(0, end))) emails.push_back(*email);
    notes.remove_prefix(end == std::string_view::npos ? notes.size() : end + kLineEnd.size());
  }
  return emails;
}

}  // namespace tolvane
