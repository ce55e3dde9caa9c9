#pragma once

#include "contacts/error.h"

namespace tolvane {

// The contact file no longer matches the index built at start-up: another program changed it.
// Nothing has been written when this is raised.
class IndexMismatch : public Error {
 public:
  IndexMismatch() : Error(ErrorKind::ChangedOutside, "the contact file no longer matches the index") {}
};

}  // namespace tolvane
