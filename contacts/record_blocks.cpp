#include "contacts/record_blocks.h"

#include <fcntl.h>

#include <cstring>

#include "contacts/file_error.h"
#include "contacts/file_system.h"
#include "contacts/record_head.h"

namespace tolvane {
namespace {

// Where the last marker line of `text` begins, after its first byte; 0 when none does. The
// byte 0xFF is rare in text, so the search goes from one to the one before.
std::size_t LastMarkerLine(std::string_view text) {
  for (std::size_t p = text.size(); p > 1;) {
    const void* hit = memrchr(text.data() + 1, '\xFF', p - 1);
    if (!hit) break;
    p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    const std::size_t start = p - 1;  // the "!" before it
    if (text[start] != '!' || start == 0) continue;
    const char before = text[start - 1];
    if (before == '\r' || (before == '\n' && start >= 2 && text[start - 2] == '\r')) return start;
  }
  return 0;
}

}  // namespace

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
      if (const void* mark = std::memchr(pending_.data() + old, '\x1A', static_cast<std::size_t>(n))) {
        pending_.resize(static_cast<std::size_t>(static_cast<const char*>(mark) - pending_.data()));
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
  std::size_t pos = 0;
  const std::size_t n = block.size();
  const auto nextLine = [&] {
    const void* cr = std::memchr(block.data() + pos, '\r', n - pos);
    const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - block.data()) : n;
    const std::string_view line = block.substr(pos, end - pos);
    pos = end < n ? end + 1 : n;
    if (pos < n && block[pos] == '\n') ++pos;
    return line;
  };
  const auto atMarker = [&] { return pos + 1 < n && block[pos] == '!' && block[pos + 1] == '\xFF'; };
  const auto skipToMarker = [&] {
    while (pos < n && !atMarker()) nextLine();
  };
  Record record;
  skipToMarker();
  while (pos < n) {
    const char digit = DigitOf(nextLine());
    const KindInfo* kind = KindOfDigit(digit);
    if (!kind) {
      skipToMarker();
      visit(digit, nullptr);
      continue;
    }
    record.kind = kind->kind;
    record.fields.resize(kind->fields.size());
    bool ended = false;  // a marker line or the end came before the last field
    for (std::string& value : record.fields) {
      if (ended || atMarker() || pos >= n) {
        ended = true;
        value.clear();
        continue;
      }
      value.assign(nextLine());
    }
    record.notes.clear();
    for (bool first = true; !ended && pos < n && !atMarker(); first = false) {
      if (!first) record.notes += "\r\n";
      record.notes += nextLine();
    }
    skipToMarker();
    visit(digit, &record);
  }
}

}  // namespace tolvane
