#pragma once
// A contact read from another program's file, before it is stored: a record of one of our
// kinds whose text is still UTF-8. The importer turns the text into the contact file's
// Windows-1252 and checks that the file can hold it.

#include <cstddef>
#include <string>
#include <vector>

#include "contacts/record_kind.h"

namespace tolvane {

struct ForeignContact {
  Record record;          // fields and notes in UTF-8; notes lines joined by CR LF
  std::size_t line = 0;   // where it began in its file, from 1
  // What was read but has no place in our file and is not in the notes either (a picture, a
  // sound), for the import's report: "PHOTO left out".
  std::vector<std::string> leftOut;
};

}  // namespace tolvane
