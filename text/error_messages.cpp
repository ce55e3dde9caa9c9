#include "text/error_messages.h"

#include <new>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/storable.h"
#include "text/messages.h"

namespace tolvane {
namespace {

std::string OwnFileText(const OwnFileRefused& e) {
  const std::string& path = e.path();
  const std::string& own = e.own();
  // The own file's name is said only when the path does not end in it.
  const bool named = path.ends_with(own) &&
                     (path.size() == own.size() || path[path.size() - own.size() - 1] == '/');
  return path + " is the address book's own file" + (named ? "" : " " + own) +
         ": choose another file.";
}

// A file error in plain words, naming the file.
std::string PlainText(const FileError& e) {
  switch (e.kind()) {
    case ErrorKind::OwnFile: return OwnFileText(static_cast<const OwnFileRefused&>(e));
    case ErrorKind::NoContact: return e.path() + " holds no contact that " + kProgramName + " can read.";
    default: return PlainFileErrorText(e.code(), e.path());
  }
}

std::string RefusedText(const StorageRefused& e) {
  const StorageProblem& p = e.problem();
  return std::string("A contact was not stored, and nothing was changed: ") + WhyUnstorable(p.why) +
         " (in " + p.name + "). Change that text where it comes from, and run the command again.";
}

std::string ChangedWhileRunningText() {
  return std::string("The contact file was changed outside ") + kProgramName +
         " while the command ran, so nothing was changed. Please run the command again.";
}

// Whether `path` names one of the book's own files: info.dat, its note, its temporary files
// and its companions beside it.
bool IsBookFile(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  return name.starts_with(kContactFileName) || name == kBackupFileName || name == kLockFileName ||
         name == kSyncStateFileName || IsTempNameFor(name, kContactFileName);
}

// A file error as the desktop's file windows say it.
std::string WindowText(const FileError& e, const Audience& to) {
  if (e.kind() != ErrorKind::File) return PlainText(e);
  return FileAdvice(e.code(), e.path(), IsBookFile(e.path()) ? to.bookUse : to.fileUse);
}

}  // namespace

std::string MessageFor(const Error& e, const Audience& to) {
  switch (e.kind()) {
    case ErrorKind::File:
    case ErrorKind::OwnFile:
    case ErrorKind::NoContact: {
      const auto& file = static_cast<const FileError&>(e);
      if (!to.namesFiles) return file.UserText();
      return to.desktop ? WindowText(file, to) : PlainText(file);
    }
    case ErrorKind::ChangedOutside:
      return to.desktop ? ChangedOutsideMessage(to.changing) : ChangedWhileRunningText();
    case ErrorKind::FolderBusy: return FolderBusyMessage();
    case ErrorKind::RefusedText:
      // The desktop's windows refuse such text before any command runs: here it is unforeseen.
      if (to.desktop) break;
      return RefusedText(static_cast<const StorageRefused&>(e));
    case ErrorKind::Sync:
      // The Sync window tells the server's failures itself: one that reaches the error box is
      // unforeseen. The command line says the sync's own words.
      if (to.desktop) break;
      return e.what();
    case ErrorKind::Command: return e.what();
    case ErrorKind::OutOfMemory:
    case ErrorKind::Unexpected: break;
  }
  return UnexpectedErrorMessage(e.what(), to.reloaded);
}

const char* WhyUnstorable(Unstorable why) {
  switch (why) {
    case Unstorable::LineBreak: return "it holds a line break where the file cannot hold one";
    case Unstorable::EndOfFileMark: return "it holds the character 0x1A, which ends the file";
    case Unstorable::MarkerStart: break;
  }
  return "a line of it begins with \"!\" and \"\xC3\xBF\", which would begin another record";
}

std::string MessageFor(const std::exception_ptr& error, const Audience& to) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return MessageFor(e, to);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryMessage(to.reloaded);
  } catch (const std::exception& e) {
    return UnexpectedErrorMessage(e.what(), to.reloaded);
  } catch (...) {
    return UnexpectedErrorMessage("unknown error", to.reloaded);
  }
}

}  // namespace tolvane
