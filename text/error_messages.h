#pragma once
// The user's words for any error: the one place that turns an exception into a message, for the
// desktop's error box and for the command line alike.

#include <exception>
#include <string>

#include "contacts/error.h"
#include "contacts/storable.h"
#include "text/file_advice.h"

namespace tolvane {

// Who is told, and after what.
struct Audience {
  bool desktop = true;  // false: the command line, whose list is never loaded again
  // A file error in plain words naming the file, as the command line says it: the windows that
  // name the files they work on (Find, Import, Export, Sync). Else the error box's short words
  // ("File access denied.").
  bool namesFiles = false;
  // On the desktop, what the window was doing with the file it was given and with the book's
  // own files (info.dat and its companions): its file errors say that, why and what to do
  // (FileAdvice).
  FileUse fileUse = FileUse::Read;
  FileUse bookUse = FileUse::Read;
  bool changing = true;   // the command would have changed the file (false for View and Find)
  bool reloaded = false;  // the list was loaded again after an unforeseen failure, and is said to be
};

inline constexpr Audience kCommandLine{.desktop = false, .namesFiles = true};

// The message, a whole sentence or more, for `error`: an Error, std::bad_alloc or anything else.
std::string MessageFor(const std::exception_ptr& error, const Audience& to);
std::string MessageFor(const Error& error, const Audience& to);

// Why a contact cannot be stored as it is, said of the contact ("it holds a line break ...").
const char* WhyUnstorable(Unstorable why);

}  // namespace tolvane
