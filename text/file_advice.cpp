/*
 * Builds one sentence on what failed and why, then one on what to do. FileAdvice takes the reason
 * and advice from WordsFor, which depend on the code and sometimes on whether the file was read or
 * written, and the file's place from LastPart and FolderOf. Codes without a reason of their own
 * fall back to the system's or the handle's words.
 */
#include "text/file_advice.h"

#include <cerrno>
#include <cstring>

#include "contacts/file_error.h"
#include "text/messages.h"

namespace tolvane {
namespace {

// A null reason means that FileAdvice must find the words itself; advice is set in every case.
struct Words {
  const char* reason;
  const char* advice;
  bool ofFolder = false;  // the folder is what fails, not the file in it
};

Words WordsFor(int code, FileUse use) {
  const bool write = use == FileUse::Write;
  // Tested before the switch because this is the handle's own code, not a negated errno.
  if (code == kNotPlainFile)
    return {"it is not a plain file (it is a FIFO, a socket or a device)", "Choose a plain file."};
  switch (-code) {
    case EACCES:
    case EPERM:
      return write ? Words{"permission denied", "Make the folder writable, or choose another folder."}
                   : Words{"permission denied", "Make the file readable, or choose another file."};
    case EROFS: return {"it is read-only", "Make it writable, or choose another folder.", true};
    case ENOSPC: return {"the disk is full", "Free some space on it, or choose another folder."};
    case EDQUOT: return {"your disk quota is used up", "Free some space, or choose another folder."};
    case ENOENT:
      // A writer may create the file, so a missing path is blamed on the folder; a reader is told
      // the file itself is missing.
      return write ? Words{"the folder does not exist", "Choose another folder."}
                   : Words{"it does not exist", "Choose another file."};
    case ENOTDIR: return {"a part of its path is not a folder", "Choose another file."};
    case EISDIR: return {"it is a folder", "Choose a file."};
    case ELOOP: return {"it is a loop of links", "Choose another file."};
    case ENAMETOOLONG: return {"its name is too long", "Choose a shorter name."};
    case EIO: return {"the disk failed to read or write it", "Check the disk, or choose another folder."};
    case EMFILE:
    case ENFILE: return {"too many files are open", "Close some windows or programs, and try again."};
    case EFBIG: return {"it would grow larger than its file system allows", "Choose another folder."};
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return {"another program is using it", "Close that program, and try again."};
    default: return {nullptr, "Try again, or choose another file."};
  }
}

// The last part of `path`; `path` itself when it has no slash.
std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder that holds `path`, by its last part.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "the current folder";
  // For "/out.vcf" the part before the slash is empty, so the root needs its own words.
  if (slash == 0) return "the folder /";
  return "the folder " + LastPart(path.substr(0, slash));
}

}  // namespace

std::string FileAdvice(int code, const std::string& path, FileUse use) {
  const Words words = WordsFor(code, use);
  std::string text = std::string(kProgramName) + " cannot " + (use == FileUse::Write ? "write " : "read ");
  const std::string name = path.empty() ? "the file" : LastPart(path);
  // With an empty path no folder is named, unless the folder itself is at fault.
  text += words.ofFolder ? "in " + FolderOf(path) : path.empty() ? name : name + " in " + FolderOf(path);
  const int n = code < 0 ? -code : code;
  // Numbers above kHandleError are not errnos, so strerror has no words for them.
  std::string reason = words.reason ? words.reason
                       : n > kHandleError ? FileErrorMessage(code)
                                          : std::string(std::strerror(n));
  // "Invalid cross-device link" becomes "invalid ...", but "I/O error 104" keeps its capital
  // because no small letter follows it.
  if (!words.reason && !reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' && reason.size() > 1 &&
      reason[1] >= 'a' && reason[1] <= 'z')
    reason[0] += 'a' - 'A';  // the system's words go on the sentence
  return text + ": " + reason + ". " + words.advice;
}

}  // namespace tolvane
