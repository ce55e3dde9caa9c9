#include "contacts/file_error.h"

#include <cerrno>

namespace tolvane {
namespace {

const char* SystemMessage(int err) {
  switch (err) {
    case ENOENT: return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG: return "Invalid filename";
    case EMFILE:
    case ENFILE: return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS: return "File access denied";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    default: return nullptr;
  }
}

const char* HandleMessage(int n) {
  switch (n) {
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return nullptr;
  }
}

}  // namespace

std::string FileErrorMessage(int code) {
  const int n = code < 0 ? -code : code;
  const bool handle = n > kHandleError;
  const int number = handle ? n - kHandleError : n;
  const char* text = handle ? HandleMessage(number) : SystemMessage(number);
  return text ? text : "I/O error " + std::to_string(number);
}

FileError::FileError(int code) : std::runtime_error(FileErrorMessage(code)), code_(code) {}

}  // namespace tolvane
