#pragma once
// info.dat in large blocks, each cut just before a marker line, so that whole records can be
// handed to other cores; and the records of a block, read by the rules of TextFile and
// WalkRecords (record_walk.h): a line ends at CR (an LF right after it belongs to the line
// end), nothing at or after the byte 0x1A is read, lines before the first marker line belong
// to no record, and a marker line met among a record's fixed field lines ends it early.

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

  // The next block into `block`; false when the file has no more. Throws FileError.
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
