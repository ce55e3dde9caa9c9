#pragma once
// What the desktop's windows that work on files (Find, Import, Export, Sync) say of a file
// error: what Tolvane could not do with which file, why in words, and what the user can do.

#include <string>

namespace tolvane {

// What the window was doing with the file when the error came.
enum class FileUse { Read, Write };

// "Tolvane cannot write in the folder Contacts: it is read-only. Make it writable, or choose
// another folder." for the seam's code `code` (file_error.h) on the file `path`.
std::string FileAdvice(int code, const std::string& path, FileUse use);

}  // namespace tolvane
