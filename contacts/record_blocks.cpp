#include "contacts/record_blocks.h"

#include <fcntl.h>

#include <cstring>

#include "contacts/file_error.h"
#include "contacts/file_system.h"
#include "contacts/record_reader.h"

namespace tolvane {

RecordBlocks::RecordBlocks(const std::string& path, std::size_t blockBytes)
    : blockBytes_(blockBytes), path_(path) {
  fd_ = OpenPlainFile(path, O_RDONLY, 0);
  if (fd_ < 0) throw FileError(fd_, path_);
}

RecordBlocks::~RecordBlocks() {
  if (fd_ >= 0) Fs().Close(fd_);
}

bool RecordBlocks::Next(std::string& block) {
  for (;;) {
    std::size_t cut = 0;
    if (end_) {
      cut = pending_.size();
    } else {
      const std::size_t old = pending_.size();
      pending_.resize(old + blockBytes_);
      const long n = ReadFully(fd_, pending_.data() + old, blockBytes_);
      if (n < 0) throw FileError(static_cast<int>(n), path_);
      pending_.resize(old + static_cast<std::size_t>(n));
      // The end-of-file mark: nothing from it on is read.
      if (const std::size_t data = DataEnd(std::string_view(pending_).substr(old)); data < static_cast<std::size_t>(n)) {
        pending_.resize(old + data);
        end_ = true;
      }
      if (static_cast<std::size_t>(n) < blockBytes_) end_ = true;
      cut = end_ ? pending_.size() : LastMarkerLine(pending_);
    }
    if (cut == 0 && !end_) continue;  // one record longer than a block: read on
    if (cut == 0) return false;
    block.assign(pending_, 0, cut);
    pending_.erase(0, cut);
    return true;
  }
}

void ForEachRecord(std::string_view block,
                   const std::function<void(char digit, const Record* record)>& visit) {
  Record record;
  ForEachRecordSpan(block, [&](const RecordSpan& span) {
    visit(span.digit, ToRecord(block, span, record) ? &record : nullptr);
  });
}

}  // namespace tolvane
