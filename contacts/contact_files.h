#pragma once
// The contact file info.dat and the backup file info.bak, with one handle each for the whole
// run. Commands open them only while they work and leave them closed between commands.

#include <string>

#include "contacts/text_file.h"

namespace tolvane {

class ContactFiles {
 public:
  // The files live in `directory`; empty means the current directory.
  explicit ContactFiles(std::string directory = {}) : directory_(std::move(directory)) {}

  std::string DataPath() const { return PathOf("info.dat"); }
  std::string BackupPath() const { return PathOf("info.bak"); }
  // Closes both handles without writing anything out, undoing an append or a replace.
  void Abandon() {
    dat.Abandon();
    bak.Abandon();
  }

  TextFile dat;
  TextFile bak;

 private:
  std::string PathOf(const char* name) const {
    return directory_.empty() ? name : directory_ + "/" + name;
  }
  std::string directory_;
};

// Runs `work` on the files; when it fails, both handles are abandoned before the error goes on.
template <typename Work>
auto WithFiles(ContactFiles& files, Work work) {
  try {
    return work();
  } catch (...) {
    files.Abandon();
    throw;
  }
}

}  // namespace tolvane
