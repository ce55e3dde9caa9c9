#pragma once
// A sync that could not be done: no server, a wrong password, a refused certificate, an answer
// that makes no sense. Nothing local has been changed when it is raised before the writes.

#include <string>

#include "contacts/error.h"

namespace tolvane {

class SyncError : public Error {
 public:
  explicit SyncError(const std::string& what) : Error(ErrorKind::Sync, what) {}
};

// The server pointed to another server (a redirect, a principal, a home set or a book there):
// nothing was sent to it. At setup the user may take it as the book's server (SetupRequest).
class MovedElsewhere : public SyncError {
 public:
  MovedElsewhere(const std::string& from, const std::string& to, const std::string& origin)
      : SyncError(from + " sends the address book to " + to + ", on another server; nothing was sent there"),
        from_(from), origin_(origin) {}
  // Where the server said so, and the other server (its scheme, host and port).
  const std::string& from() const { return from_; }
  const std::string& origin() const { return origin_; }

 private:
  std::string from_, origin_;
};

// A sync that would delete every contact of the last sync on one side: nothing was changed.
// SyncOptions::forceDelete carries it out.
class WouldEmpty : public SyncError {
 public:
  enum class Side { Here, There };
  WouldEmpty(Side side, const std::string& text) : SyncError(text), side_(side) {}
  Side side() const { return side_; }

 private:
  Side side_;
};

// SyncOptions::waitToWrite said stop before anything came into info.dat: what was sent is
// on the server, and the next sync takes it in.
class SyncStopped : public SyncError {
 public:
  SyncStopped() : SyncError("stopped before info.dat was written; the next sync finishes the work") {}
};

}  // namespace tolvane
