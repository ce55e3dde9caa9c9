#include "find/find_contacts.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "contacts/on_cores.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_head.h"
#include "contacts/record_reader.h"
#include "find/find_pattern.h"
#include "index/sorted_index.h"

namespace tolvane {
namespace {

// A smaller file is read by one call; a larger one by several threads (ThreadsFor), each with
// a handle of its own, since copying out of the page cache is what takes the time.
constexpr std::size_t kParallelReadBytes = std::size_t{8} << 20;
// The size of the parts that searches share among the threads.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;

// One thread for every few megabytes, up to one per core: starting a thread costs more than
// it saves on less.
unsigned ThreadsFor(std::size_t bytes) {
  constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;
  const unsigned cores = UsableCores();
  return static_cast<unsigned>(std::clamp<std::size_t>(bytes / kBytesPerThread, 1, cores));
}

// Closes a descriptor however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) Fs().Close(fd);
  }
};

// Throws FileError for a call that gave -errno.
void Require(long r) {
  if (r < 0) throw FileError(static_cast<int>(r));
}

struct PartResult {
  std::vector<FindHit> hits;  // their k counts from the part's first record, at 1
  bool searched = false;
};

// The hit of the record whose marker line begins at `start`, if the query matches in its fields
// or notes.
bool SearchRecord(std::string_view text, std::size_t start, const FindPattern& pattern, FindHit& hit) {
  const RecordSpan record = RecordSpanAt(text, start);
  // A record of no known kind has no fields, and one without field lines nothing to search.
  if (!record.kind || record.fieldLines == 0) return false;
  const std::size_t body = record.fields[0].begin;
  const std::size_t at = pattern.Find(text, body, record.end);
  if (at == std::string_view::npos) return false;
  // The line of the match, and how many lines come before it in the record.
  std::size_t line = 0, next = 0;
  ByteSpan matched = LineAt(text, body, next);
  for (; next <= at && next < record.end; ++line) matched = LineAt(text, next, next);
  hit.kind = record.kind->kind;
  hit.field = line < record.fieldLines ? line : record.fieldCount();
  const std::size_t length = matched.end - matched.begin;
  const std::size_t begin = at - matched.begin;
  const std::size_t end = pattern.MatchEnd(text, at, matched.end) - matched.begin;
  // A match past the limit is kept in the middle of the part of the value kept.
  hit.from = end <= kLabelPartLimit ? 0 : begin - (kLabelPartLimit - std::min(end - begin, kLabelPartLimit)) / 2;
  hit.value.assign(text.substr(matched.begin + hit.from, std::min(length - hit.from, kLabelPartLimit)));
  hit.cutAfter = hit.from + hit.value.size() < length;
  hit.matchBegin = begin - hit.from;
  hit.matchEnd = std::min(end - hit.from, hit.value.size());
  return true;
}

// Searches the records that begin in [begin, end), up to cap + 1 hits.
void SearchPart(std::string_view text, std::size_t begin, std::size_t end, const FindPattern& pattern,
                std::size_t cap, const std::atomic<bool>* stop, PartResult& part) {
  part.searched = true;
  std::size_t record = NextMarkerLine(text, begin), k = 1;  // the record at hand and its number
  FindHit hit;
  // The part is searched whole; only where the query is met are its records told apart.
  for (std::size_t pos = record; pos < end && part.hits.size() <= cap;) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    const std::size_t at = pattern.Find(text, pos, end);
    if (at == std::string_view::npos) break;
    std::size_t next = NextMarkerLine(text, record + 1);
    for (; next <= at; next = NextMarkerLine(text, record + 1)) {
      record = next;
      ++k;
    }
    // Its fields from the first, unless the match lay in its marker line or a record of no
    // known kind.
    if (SearchRecord(text, record, pattern, hit)) {
      hit.k = k;
      part.hits.push_back(std::move(hit));
    }
    pos = next;
  }
}

// Memory for `bytes` bytes of the file, in pages as large as the system gives: a fresh page
// costs the kernel as much as copying the file's bytes into it, and large ones cost far less
// to fault in than many small ones.
std::unique_ptr<char, ContactText::Unmap> Mapped(std::size_t bytes) {
  const std::size_t length = std::max<std::size_t>(bytes, 1);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, length, MADV_HUGEPAGE);  // a hint: without it the pages are small
  return {static_cast<char*>(p), ContactText::Unmap{length}};
}

}  // namespace

void ContactText::Unmap::operator()(char* data) const { munmap(data, bytes); }

ContactText::ContactText(ContactFiles& files) {
  LockScope lock(files, LockKind::Shared);
  const std::string path = files.DataPath();
  FileInfo info;
  const Descriptor first{OpenPlainFile(path, O_RDONLY, 0, &info)};
  Require(first.fd);
  if (FileStamp::Of(info) != files.seen) throw IndexMismatch();
  size_ = static_cast<std::size_t>(info.size);
  data_ = Mapped(size_);

  const unsigned pieces = size_ >= kParallelReadBytes ? ThreadsFor(size_) : 1;
  std::vector<std::size_t> marks(pieces, size_);  // each piece's first end-of-file mark
  OnCores(pieces, [&](std::size_t i) {
    const std::size_t begin = size_ * i / pieces, end = size_ * (i + 1) / pieces;
    FileInfo same;
    const Descriptor own{i == 0 ? -1 : OpenPlainFile(path, O_RDONLY, 0, &same)};
    if (i > 0) {
      Require(own.fd);
      if (same.device != info.device || same.inode != info.inode) throw IndexMismatch();
      Require(static_cast<long>(Fs().Seek(own.fd, static_cast<std::int64_t>(begin), SEEK_SET)));
    }
    const long n = ReadFully(i == 0 ? first.fd : own.fd, data_.get() + begin, end - begin);
    Require(n);
    // A file cut shorter since it was opened has been changed outside.
    if (static_cast<std::size_t>(n) != end - begin) throw IndexMismatch();
    const std::size_t data = DataEnd({data_.get() + begin, end - begin});
    if (data < end - begin) marks[i] = begin + data;
  }, pieces);
  // Nothing at or after the end-of-file mark is read.
  for (const std::size_t mark : marks) size_ = std::min(size_, mark);

  const std::string_view text = bytes();
  parts_.push_back(0);
  for (std::size_t at = kPartBytes; at < size_; at += kPartBytes) {
    const std::size_t start = NextMarkerLine(text, std::max(at, parts_.back() + 1));
    if (start >= size_) break;
    parts_.push_back(start);
    at = std::max(at, start);
  }
  // The records of each part, counted once for every search.
  records_.assign(parts_.size(), 0);
  OnCores(parts_.size(), [&](std::size_t i) {
    const std::size_t end = i + 1 < parts_.size() ? parts_[i + 1] : size_;
    for (std::size_t p = NextMarkerLine(text, parts_[i]); p < end; p = NextMarkerLine(text, p + 1)) ++records_[i];
  }, ThreadsFor(size_));
}

FindResult FindContacts(const ContactText& text, std::string_view query, std::size_t cap,
                        const std::atomic<bool>* stop) {
  FindResult result;
  const FindPattern pattern(query);
  if (pattern.empty()) return result;
  const std::string_view bytes = text.bytes();
  const std::vector<std::size_t>& parts = text.parts();
  std::vector<PartResult> found(parts.size());
  std::atomic<std::size_t> hitsSoFar{0};
  OnCores(parts.size(), [&](std::size_t i) {
    // Parts are taken in file order, so every hit counted before this one was taken lies in
    // an earlier part: once they are more than the cap, no later part is needed.
    if (hitsSoFar.load() > cap) return;
    const std::size_t end = i + 1 < parts.size() ? parts[i + 1] : bytes.size();
    SearchPart(bytes, parts[i], end, pattern, cap, stop, found[i]);
    hitsSoFar += found[i].hits.size();
  }, ThreadsFor(bytes.size()));
  if (stop && stop->load()) {
    result.stopped = true;
    return result;
  }
  std::size_t base = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    PartResult& part = found[i];
    if (!part.searched) break;
    for (FindHit& hit : part.hits) {
      if (result.hits.size() == cap) {
        result.more = true;
        return result;
      }
      hit.k += base;
      result.hits.push_back(std::move(hit));
    }
    base += text.records()[i];
  }
  return result;
}

void SortInListOrder(std::vector<FindHit>& hits, const LabelTable& labels) {
  std::sort(hits.begin(), hits.end(), [&](const FindHit& a, const FindHit& b) {
    return BeforeInList(labels.Label(a.k), a.k, labels.Label(b.k), b.k);
  });
}

}  // namespace tolvane
