#pragma once
// The name of each kind, as the program says it and as our files carry it: the command line's
// output, the Kind column of our CSV layout, the X-TOLVANE-KIND of our vCards (in small letters
// there), and the titles of a Person's and a Company's entry dialog.

#include <string>
#include <string_view>

#include "contacts/record_kind.h"

namespace tolvane {

// "Person", "Company" or "Site".
const char* KindName(RecordKind kind);
// The kind that `name` names, with no regard to the case of A-Z; nullptr for none.
const KindInfo* KindNamed(std::string_view name);
// Every kind's name in one phrase, as a message lists them: "Person, Company or Site".
std::string KindNamesListed();

}  // namespace tolvane
