#pragma once
// The e-mail addresses that a record's notes hold, in the notes-line form that import writes
// for an address no field takes: "E-mail: a@b.example", or with the address's types,
// "E-mail (work): a@b.example", "E-mail (home, pref): x@y.example".

#include <optional>
#include <string_view>
#include <vector>

namespace tolvane {

// The address of a notes line of that form: the caption exactly, then types in parentheses or
// none, then ": " and the address, which is the rest of the line. Nothing for any other line,
// and for one with no address.
std::optional<std::string_view> EmailOfNotesLine(std::string_view line);

// The addresses of the notes lines (joined by CR LF) of that form, in their order.
std::vector<std::string_view> NotesEmails(std::string_view notes);

}  // namespace tolvane
