#include "contacts/file_error.h"

#include <cerrno>
#include <cstring>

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

// The plain words for an errno, with %s where the file's name goes.
const char* PlainWords(int err) {
  switch (err) {
    case ENOENT: return "%s does not exist";
    case ENOTDIR: return "a part of the path %s is not a folder";
    case EISDIR: return "%s is a folder";
    case ELOOP: return "%s is a loop of links";
    case EACCES:
    case EPERM: return "%s may not be read or written here: permission denied";
    case EROFS: return "%s is on a file system that may only be read";
    case ENOSPC: return "the disk that holds %s is full";
    case EDQUOT: return "the disk quota for %s is used up";
    case ENAMETOOLONG: return "%s is too long a name";
    case EMFILE:
    case ENFILE: return "too many files are open to open %s";
    case EIO: return "the disk failed to read or write %s";
    case EFBIG: return "%s would grow larger than its file system allows";
    case EEXIST: return "%s exists already";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return "%s is in use by another program";
    case ENXIO:
    case ENODEV: return "%s is a device that is not there";
    default: return nullptr;
  }
}

}  // namespace

std::string PlainFileErrorText(int code, const std::string& path) {
  const std::string subject = path.empty() ? "the file" : path;
  const int n = code < 0 ? -code : code;
  std::string text;
  if (code == kNotPlainFile) {
    text = subject + " is not a plain file (it is a FIFO, a socket or a device)";
  } else if (n > kHandleError) {
    text = subject + ": " + FileErrorMessage(code);
  } else if (const char* words = PlainWords(n)) {
    text = words;
    text.replace(text.find("%s"), 2, subject);
  } else {
    text = subject + ": " + std::strerror(n);
  }
  // A sentence that does not begin with the name begins with a capital.
  if ((path.empty() || !text.starts_with(path)) && text[0] >= 'a' && text[0] <= 'z')
    text[0] -= 'a' - 'A';
  return text + ".";
}
std::string FileErrorMessage(int code) {
  if (code == kNotPlainFile) return "File access denied";
  const int n = code < 0 ? -code : code;
  const bool handle = n > kHandleError;
  const char* text = handle ? nullptr : SystemMessage(n);
  return text ? text : "I/O error " + std::to_string(handle ? n - kHandleError : n);
}

FileError::FileError(int code, std::string path) : FileError(ErrorKind::File, code, std::move(path)) {}

FileError::FileError(ErrorKind kind, int code, std::string path)
    : Error(kind, FileErrorMessage(code), code, std::move(path)) {}

}  // namespace tolvane
