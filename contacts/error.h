#pragma once
// The one error type of the engine and of the command line: the kind of failure, the code the
// file-system seam gave (0 when none) and the file it concerns (empty when none). Each kind is
// raised and caught by a class of its own (FileError, IndexMismatch, FolderBusy,
// StorageRefused, SyncError, ...) that fixes the kind and keeps what only that kind needs;
// MessageFor (text/error_messages.h) turns any of them, and any other exception, into words.

#include <exception>
#include <stdexcept>
#include <string>

namespace tolvane {

enum class ErrorKind {
  File,            // FileError: a file operation failed (code, path)
  OwnFile,         // OwnFileRefused: a file named for output is one of the folder's own
  NoContact,       // NoContactInFile: a file to import holds no contact
  ChangedOutside,  // IndexMismatch: the contact file no longer matches the index
  FolderBusy,      // FolderBusy: another program held the folder's lock too long
  RefusedText,     // StorageRefused: text the contact file cannot hold
  Sync,            // SyncError: a sync that could not be done; what() says why
  Command,         // the command line's own refusals; what() is the message
  OutOfMemory,     // std::bad_alloc, which is no Error
  Unexpected,      // any other exception
};

class Error : public std::runtime_error {
 public:
  ErrorKind kind() const { return kind_; }
  // The seam's code: -errno, or a handle's own code (file_error.h); 0 when none.
  int code() const { return code_; }
  // The errno of the failed system call; 0 when none, and for a handle's own code.
  int errnum() const;
  // The file the error concerns, when it is known.
  const std::string& path() const { return path_; }

 protected:
  Error(ErrorKind kind, const std::string& what, int code = 0, std::string path = {});

 private:
  ErrorKind kind_;
  int code_;
  std::string path_;
};

// The kind of any exception: an Error's own, OutOfMemory for std::bad_alloc, else Unexpected.
ErrorKind KindOf(const std::exception_ptr& error);

}  // namespace tolvane
