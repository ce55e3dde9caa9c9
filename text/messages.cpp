#include "text/messages.h"

#include "contacts/file_error.h"

namespace tolvane {
namespace {

const char* Reloaded(bool reloaded) {
  return reloaded ? " The contact file is whole; the list has been loaded again from it." : "";
}

}  // namespace

std::string ChangedOutsideMessage(bool changing) {
  if (!changing)  // View: there was nothing to change
    return std::string("The contact file was changed outside ") + kProgramName +
           ". The list has been loaded again from the file.";
  return std::string("The contact file was changed outside ") + kProgramName +
         ", so nothing was changed. The list has been loaded again from the file.";
}

std::string FolderBusyMessage() {
  return "Another program is changing the contact file, so nothing was changed. Please try again "
         "in a moment.";
}

std::string OutOfMemoryMessage(bool reloaded) {
  return std::string("There was not enough memory to finish the command.") + Reloaded(reloaded);
}

std::string UnexpectedErrorMessage(const std::string& what, bool reloaded) {
  return "The command could not be finished (" + what + ")." + Reloaded(reloaded);
}

std::string NoticeMessage(const Notice& notice) {
  switch (notice.kind) {
    case Notice::Kind::JournalSetAside:
      return "A note left by an unfinished Add (info.dat.undo) does not fit the contact file as it "
             "is now, so it was not used: it has been renamed info.dat.undo.stale. The contact file "
             "was not changed; \"tolvane check\" names an entry that the unfinished Add may have "
             "left cut short.";
    case Notice::Kind::JournalStuck:
      return "A note left by an unfinished Add (info.dat.undo) could be neither used nor set "
             "aside (" +
             FileErrorMessage(notice.code) +
             "). The contact file was not changed, and no entry can be stored until the note is "
             "dealt with.";
    case Notice::Kind::Reloaded:
      return "The contact file had been changed by another program, so the list was loaded again "
             "from it before your entry was added.";
    case Notice::Kind::NotFlushed:
      return "The change was made, but it could not be made lasting on the disk (" +
             FileErrorMessage(notice.code) +
             "). It may be lost if the computer stops before the disk has caught up.";
  }
  return {};
}

std::string FindSummaryMessage(bool queried, std::size_t hits, bool more) {
  if (!queried) return {};
  if (more)
    return "More than " + std::to_string(hits) + " contacts match. Type more to narrow the search.";
  if (hits == 0) return "No contact matches.";
  if (hits == 1) return "1 contact matches.";
  return std::to_string(hits) + " contacts match.";
}

}  // namespace tolvane
