#pragma once
// A file system whose first Open raises a given exception instead of opening: an error of any
// kind, raised where the engine meets the disk, to see what a command makes of it. Install it
// with ScopedFileSystem.

#include <exception>
#include <string>
#include <utility>

#include "contacts/file_system.h"

namespace tolvane::testing {

class ThrowingOpen final : public ForwardingFileSystem {
 public:
  explicit ThrowingOpen(std::exception_ptr error) : error_(std::move(error)) {}
  int Open(const std::string& path, int flags, unsigned mode) override {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return ForwardingFileSystem::Open(path, flags, mode);
  }
  bool thrown() const { return !error_; }

 private:
  std::exception_ptr error_;
};

}  // namespace tolvane::testing
