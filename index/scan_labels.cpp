#include "index/scan_labels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/on_cores.h"
#include "contacts/byte_scan.h"
#include "contacts/file_system.h"
#include "contacts/record_head.h"
#include "contacts/record_reader.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// Each thread reads at least this much, and smaller files are read by one: a thread costs its
// start and the first touch of its buffers, more than it saves on less (at 100,000 records,
// 19 MB, seven threads load faster than fifteen).
constexpr std::size_t kLeastRange = 3 << 20;
// Whether a "!" starts a line is told by the two bytes before it, and the "!" itself may be
// the byte just behind the read position.
constexpr std::size_t kBehind = 3;
// A record that runs past the end of its range is read on in pieces of this size.
constexpr std::size_t kSpillRead = 64 * 1024;

// A range's labels, each stored as two bytes of length and then its bytes, in file order.
using Length = std::uint16_t;
static_assert(kLabelLimit <= 0xFFFF);

struct alignas(64) RangeLabels {  // each range's on its own cache lines
  LabelArena arena;
  std::size_t count = 0;
  int error = 0;
  bool endsFile = false;  // an end-of-file mark, or the end of the file, comes inside the range
};

// One thread's view of the file: bytes [base_, base_ + len_) of it in buf_, read through the
// seam, and a position in them. Bytes from dataEnd_ on are not data.
class Window {
 public:
  Window(int fd, std::int64_t size, std::size_t readBytes)
      : fd_(fd), size_(size), read_(std::max<std::size_t>(readBytes, 1)),
        cap_(static_cast<std::size_t>(std::min<std::int64_t>(read_, size)) + kBehind + 2),
        buf_(new char[cap_]) {}

  // Starts on the range [begin, end), with the few bytes before it.
  void Start(std::int64_t begin, std::int64_t end) {
    base_ = std::max<std::int64_t>(0, begin - static_cast<std::int64_t>(kBehind));
    pos_ = len_ = 0;
    end_ = end;
    dataEnd_ = size_;
  }
  std::int64_t Offset() const { return base_ + static_cast<std::int64_t>(pos_); }
  std::int64_t dataEnd() const { return dataEnd_; }
  int error() const { return error_; }
  std::string_view Ahead() const { return {buf_.get() + pos_, len_ - pos_}; }
  void Skip(std::size_t n) { pos_ += n; }
  // The byte at file offset `at`: one ahead, or one of the kBehind bytes behind the position.
  char At(std::int64_t at) const { return buf_[static_cast<std::size_t>(at - base_)]; }
  // An end-of-file mark `n` bytes ahead: the data ends there.
  void EndAt(std::size_t n) {
    len_ = pos_ + n;
    dataEnd_ = Offset() + static_cast<std::int64_t>(n);
  }
  // Reads on, keeping what is ahead and the kBehind bytes behind: false at the end of the data
  // or when a read fails (error()).
  bool More();
  // Makes `n` (1 or 2) bytes ready ahead when the data has them; how many are. An end-of-file
  // mark among them is not looked for: it is neither a CR, an LF nor a marker's, and the next
  // line or search stops at it.
  std::size_t Ready(std::size_t n);

 private:
  const int fd_;
  const std::int64_t size_;
  const std::size_t read_, cap_;
  const std::unique_ptr<char[]> buf_;  // left unset: the reads fill it
  std::int64_t base_ = 0, end_ = 0, dataEnd_ = 0;
  std::size_t pos_ = 0, len_ = 0;
  int error_ = 0;
};

bool Window::More() {
  if (error_) return false;
  const std::size_t keep = std::min(pos_, kBehind);
  std::memmove(buf_.get(), buf_.get() + pos_ - keep, len_ - pos_ + keep);
  base_ += static_cast<std::int64_t>(pos_ - keep);
  len_ -= pos_ - keep;
  pos_ = keep;
  // Up to the last byte that can hold the 0xFF of a marker whose "!" is in the range; past it,
  // only what a record of the range that runs on needs.
  const std::int64_t filled = base_ + static_cast<std::int64_t>(len_);
  const std::int64_t until = filled <= end_ ? end_ + 1 : filled + static_cast<std::int64_t>(kSpillRead);
  const std::int64_t want = std::min({static_cast<std::int64_t>(read_),
                                      static_cast<std::int64_t>(cap_ - len_), until - filled,
                                      dataEnd_ - filled});
  if (want <= 0) return false;
  const long got = Fs().ReadAt(fd_, buf_.get() + len_, static_cast<std::size_t>(want), filled);
  if (got < 0) {
    error_ = static_cast<int>(got);
    return false;
  }
  if (got == 0) {  // the file shrank since it was opened
    dataEnd_ = filled;
    return false;
  }
  len_ += static_cast<std::size_t>(got);
  return true;
}

std::size_t Window::Ready(std::size_t n) {
  while (Ahead().size() < n && More()) {
  }
  return std::min(n, Ahead().size());
}

// Reads the records of one range after another.
class RangeReader {
 public:
  RangeReader(int fd, std::int64_t size, std::size_t readBytes) : window_(fd, size, readBytes) {
    for (std::string& part : parts_) part.reserve(kLabelPartLimit);
  }
  void Read(std::int64_t begin, std::int64_t end, RangeLabels& out);

 private:
  bool StartsMarkerLine(std::int64_t bang) const;
  void TakeLine(std::string* keep);
  bool ReadHead(RangeLabels& out);

  Window window_;
  std::array<std::string, 3> parts_;
  char label_[kLabelLimit];
};

// Whether the "!" at `bang` starts a line: the file's first, or one after a CR or a CR LF.
bool RangeReader::StartsMarkerLine(std::int64_t bang) const {
  if (window_.At(bang) != kMarkerBang) return false;
  return bang == 0 || StartsLineAfter(bang >= 2 ? window_.At(bang - 2) : 0, window_.At(bang - 1));
}

// Where the line at the start of `text` ends: its CR or an end-of-file mark, or npos. Name
// lines are short, and a plain loop finds their end sooner than two memchr calls.
std::size_t LineEnd(std::string_view text) {
  const std::size_t quick = std::min<std::size_t>(text.size(), 64);
  for (std::size_t i = 0; i < quick; ++i)
    if (text[i] == kCR || text[i] == kEndOfFileMark) return i;
  return FindEither(text, kCR, kEndOfFileMark, quick);
}

// Reads the line ahead to its end, with its CR, keeping its first kLabelPartLimit bytes in
// `keep` when one is given.
void RangeReader::TakeLine(std::string* keep) {
  for (;;) {
    const std::string_view ahead = window_.Ahead();
    const std::size_t stop = LineEnd(ahead);
    const std::size_t n = stop == std::string_view::npos ? ahead.size() : stop;
    if (keep && keep->size() < kLabelPartLimit) keep->append(ahead.data(), std::min(n, kLabelPartLimit - keep->size()));
    if (stop != std::string_view::npos) {
      if (ahead[stop] == kCR) {
        window_.Skip(stop + 1);
      } else {
        window_.EndAt(stop);
        window_.Skip(stop);
      }
      return;
    }
    window_.Skip(n);
    if (!window_.More()) return;
  }
}

// Reads the head of the record whose marker "!" 0xFF was just passed, by the rule of
// record_reader.h as ReadHead of record_head.h does, and stores its label; false when a read
// failed first.
bool RangeReader::ReadHead(RangeLabels& out) {
  RecordRule rule;
  rule.Open(window_.Ready(1) && window_.Ahead()[0] != kCR ? window_.Ahead()[0] : 0);
  TakeLine(nullptr);
  const KindInfo* kind = rule.kind();
  const std::size_t wanted = kind ? kind->labelFields : 0;
  for (std::string& part : parts_) part.clear();
  // Each line but one that the data ends ended with a CR, and an LF after it belongs to it.
  while (rule.fieldLines() < wanted) {
    if (window_.Ready(1) && window_.Ahead()[0] == kLF) window_.Skip(1);
    if (!window_.Ready(1)) break;
    const std::size_t ready = window_.Ready(2);
    if (IsMarkerLine(window_.Ahead().substr(0, ready)) || rule.Body() != RecordRule::Role::Field) break;
    TakeLine(&parts_[rule.field()]);
  }
  if (window_.error()) return false;
  const Length n = kind ? static_cast<Length>(WriteLabel(kind->kind, parts_[0], parts_[1], parts_[2], label_)) : 0;
  char* at = out.arena.Room(sizeof n + n);
  std::memcpy(at, &n, sizeof n);
  if (n) std::memcpy(at + sizeof n, label_, n);
  out.arena.Commit(sizeof n + n);
  ++out.count;
  return true;
}

void RangeReader::Read(std::int64_t begin, std::int64_t end, RangeLabels& out) {
  out.arena = LabelArena(std::clamp<std::size_t>(2 * static_cast<std::size_t>(end - begin) + 64, 256, 1 << 20));
  window_.Start(begin, end);
  // One search finds both the 0xFF of a marker and an end-of-file mark.
  for (std::int64_t at; (at = window_.Offset()) <= end;) {
    std::string_view ahead = window_.Ahead();
    ahead = ahead.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(
                                static_cast<std::int64_t>(ahead.size()), end + 1 - at)));
    const std::size_t hit = FindEither(ahead, kMarkerByte, kEndOfFileMark);
    if (hit == std::string_view::npos) {
      window_.Skip(ahead.size());
      if (window_.Offset() > end || !window_.More()) break;
      continue;
    }
    if (ahead[hit] == kEndOfFileMark) {
      window_.EndAt(hit);
      break;
    }
    const std::int64_t bang = at + static_cast<std::int64_t>(hit) - 1;
    window_.Skip(hit + 1);
    if (bang >= begin && StartsMarkerLine(bang) && !ReadHead(out)) break;
  }
  out.error = window_.error();
  out.endsFile = window_.dataEnd() < end;
}

// Sets the table's entries from `first` on to the labels of `arena`.
void Place(const LabelArena& arena, std::size_t first, LabelTable& table) {
  arena.ForEachBlock([&](std::string_view block) {
    for (std::size_t at = 0; at < block.size();) {
      Length n;
      std::memcpy(&n, block.data() + at, sizeof n);
      table.Place(first++, block.substr(at + sizeof n, n));
      at += sizeof n + n;
    }
  });
}

}  // namespace

int ScanLabels(int fd, std::int64_t size, LabelTable& table, const LoadOptions& options) {
  if (size <= 0) return 0;
  const auto bytes = static_cast<std::uint64_t>(size);
  const std::uint64_t threads = options.threads ? options.threads : UsableCores();
  const std::uint64_t rangeBytes =
      options.rangeBytes ? options.rangeBytes : std::max<std::uint64_t>(kLeastRange, (bytes + threads - 1) / threads);
  const std::size_t ranges = (bytes + rangeBytes - 1) / rangeBytes;
  const std::size_t workers = std::min<std::uint64_t>(threads, ranges);

  std::vector<RangeLabels> found(ranges);
  OnCores(workers, [&](std::size_t w) {
    RangeReader reader(fd, size, options.readBytes);
    for (std::size_t r = w; r < ranges; r += workers) {
      const auto begin = static_cast<std::int64_t>(r * rangeBytes);
      reader.Read(begin, std::min(size, begin + static_cast<std::int64_t>(rangeBytes)), found[r]);
      if (found[r].error) break;  // no range after it is kept
    }
  }, static_cast<unsigned>(workers));

  // The ranges up to the first that ends the data or failed, in file order.
  std::size_t kept = 0, total = 0;
  int error = 0;
  while (kept < ranges) {
    const RangeLabels& r = found[kept++];
    total += r.count;
    if (r.error) error = r.error;
    if (r.error || r.endsFile) break;
  }
  std::vector<std::size_t> first(kept);
  first[0] = table.Extend(total);
  for (std::size_t r = 1; r < kept; ++r) first[r] = first[r - 1] + found[r - 1].count;
  const std::size_t placers = std::min(workers, kept);
  OnCores(placers, [&](std::size_t w) {
    for (std::size_t r = w; r < kept; r += placers) Place(found[r].arena, first[r], table);
  }, static_cast<unsigned>(placers));
  for (std::size_t r = 0; r < kept; ++r) table.Keep(std::move(found[r].arena));
  return error;
}

}  // namespace tolvane
