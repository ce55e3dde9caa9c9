#pragma once
// The e-mail addresses that a record's notes hold as lines of the notes form (notes_form.h):
// "E-mail: a@b.example", or with the address's kinds, "E-mail (work): a@b.example".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The address of a notes line that stands for an e-mail address; nothing for any other line,
// and for one with no address.
std::optional<std::string> EmailOfNotesLine(std::string_view line);

// The addresses of the notes lines (joined by CR LF) of that form, in their order.
std::vector<std::string> NotesEmails(std::string_view notes);

}  // namespace tolvane
