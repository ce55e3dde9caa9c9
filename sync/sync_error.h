#pragma once
// A sync that could not be done: no server, a wrong password, a refused certificate, an answer
// that makes no sense. Nothing local has been changed when it is raised before the writes.

#include <stdexcept>
#include <string>

namespace tolvane {

class SyncError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tolvane
