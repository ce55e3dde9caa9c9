#pragma once
// One error of every kind that the desktop and the command line may meet, each as the class
// that raises it, for the tests that see what the edges say of them.

#include <cerrno>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/folder.h"
#include "contacts/folder_lock.h"
#include "contacts/index_mismatch.h"
#include "contacts/storable.h"
#include "exchange/import.h"
#include "sync/sync_error.h"

namespace tolvane::testing {

struct ErrorCase {
  const char* name;
  std::exception_ptr error;
};

inline std::vector<ErrorCase> EveryKindOfError() {
  return {
      {"File", std::make_exception_ptr(FileError(-EACCES, "/x/info.dat"))},
      {"FileNotPlain", std::make_exception_ptr(FileError(kNotPlainFile, "/x/pipe.vcf"))},
      {"OwnFile", std::make_exception_ptr(OwnFileRefused("/x/to-bak", "info.bak"))},
      {"NoContact", std::make_exception_ptr(NoContactInFile("cards.vcf"))},
      {"ChangedOutside", std::make_exception_ptr(IndexMismatch())},
      {"FolderBusy", std::make_exception_ptr(FolderBusy())},
      {"RefusedText",
       std::make_exception_ptr(StorageRefused({0, "lastname1", Unstorable::LineBreak}))},
      {"Sync", std::make_exception_ptr(SyncError("no answer from https://dav.example: timed out"))},
      {"OutOfMemory", std::make_exception_ptr(std::bad_alloc())},
      {"Unexpected", std::make_exception_ptr(std::runtime_error("gremlin"))},
      {"NotAStandardException", std::make_exception_ptr(7)},
  };
}

}  // namespace tolvane::testing
