#pragma once
// The commands of the command line, one row each: what --help says of them, what they take,
// and the function that does their work.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/output.h"
#include "contacts/contact_files.h"
#include "contacts/error.h"
#include "exchange/phone_list.h"

namespace tolvane {

// One run of a command: the folder, its streams and what the command line gave it.
struct Invocation {
  ContactFiles& files;
  Output& out;
  Output& err;                        // for progress
  std::vector<std::string> options;   // as given, each one of the row's options
  std::vector<std::string> operands;  // as many as the row allows
  std::vector<std::pair<std::string, std::string>> values;  // options with a value
  const PdfMaker& pdf;                // what writes export --pdf's file; may be empty
  bool Has(std::string_view option) const;
  // The value given to `option` (the last one when it is given twice), or empty.
  std::string Value(std::string_view option) const;
};

// The work could not be done; the command line says `what()` and exits with 1.
class CommandFailed : public Error {
 public:
  explicit CommandFailed(const std::string& what) : Error(ErrorKind::Command, what) {}
};

struct CommandSpec {
  const char* name;
  const char* synopsis;  // what follows the name in a usage line
  const char* help;      // lines for --help, each indented by four blanks there
  const char* options;   // the options it takes, separated by blanks; "-o=" takes a value
  std::size_t minOperands, maxOperands;
  int (*run)(Invocation&);  // the exit status: 0, or 1 for a result that is not the good one
};

std::span<const CommandSpec> Commands();
// The row of command `name`, or nullptr.
const CommandSpec* FindCommand(std::string_view name);
// Whether the row takes `option`.
bool TakesOption(const CommandSpec& spec, std::string_view option);

}  // namespace tolvane
