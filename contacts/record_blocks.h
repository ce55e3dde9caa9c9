#pragma once
// info.dat in large blocks, each cut just before a marker line, so that whole records can be
// handed to other cores; and the records of a block, as record_reader.h reads them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "contacts/record_kind.h"

namespace tolvane {

class RecordBlocks {
 public:
  // Opens `path` (a plain file; throws FileError). Blocks are about `blockBytes` long, or
  // longer when a record is.
  explicit RecordBlocks(const std::string& path, std::size_t blockBytes = std::size_t{1} << 20);
  ~RecordBlocks();
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;

  // The next block into `block`, up to the end-of-file mark; false when the file has no
  // more. The first block starts with the bytes before the first record. Throws FileError.
  bool Next(std::string& block);

 private:
  int fd_ = -1;
  std::size_t blockBytes_;
  std::string path_;  // for the messages of its errors
  std::string pending_;
  bool end_ = false;
};

// Calls `visit` with the kind digit of each record of `block` (0 when its marker line has
// none) and the record, or nullptr for a record of no known kind.
void ForEachRecord(std::string_view block,
                   const std::function<void(char digit, const Record* record)>& visit);

}  // namespace tolvane
