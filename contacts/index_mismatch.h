#pragma once

#include <stdexcept>

namespace tolvane {

// The contact file no longer matches the index built at start-up: another program changed it.
// Nothing has been written when this is raised.
class IndexMismatch : public std::runtime_error {
 public:
  IndexMismatch() : std::runtime_error("the contact file no longer matches the index") {}
};

}  // namespace tolvane
