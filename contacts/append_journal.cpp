#include "contacts/append_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "contacts/folder.h"
#include "contacts/hash.h"
#include "contacts/on_cores.h"
#include "contacts/record_format.h"

namespace tolvane {
namespace {

constexpr std::int64_t kAppendSearch = 128;       // where an end-of-file mark is cut off
constexpr std::int64_t kBeforeWindow = 64 * 1024;  // checked before the cut
constexpr std::int64_t kBlock = 4096;  // the new bytes are hashed in blocks ending at its multiples
constexpr std::int64_t kLargestNote = 64 * 1024 * 1024;  // the hashes of an append of 16 GiB
constexpr std::size_t kHashDigits = 16;
// The first new bytes, kept whole in the note: as many as the old bytes after the cut can be.
constexpr std::size_t kHeadBytes = kAppendSearch;
constexpr std::string_view kNoteHeader = "Tolvane append note 2\n";
// The previous version's note: the first 64 new bytes and no hashes, so that only an append
// cut short within those bytes can be told from bytes another program wrote after it.
constexpr std::string_view kOlderNoteHeader = "Tolvane append note 1\n";
constexpr std::size_t kOlderHeadBytes = 64;

// SplitMix64's finaliser: a bijection of 64 bits in which every bit moves every other.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The hash of a block of new bytes, eight at a time: each step is a bijection of the state for
// a given word and of the word for a given state, so one changed word always changes it. It
// covers every byte an import appends, so it must cost far less than writing them.
std::uint64_t BlockHash(std::string_view bytes) {
  std::uint64_t h = Mix(0x9e3779b97f4a7c15ULL ^ bytes.size());
  std::size_t i = 0;
  const auto word = [&](std::size_t at, std::size_t n) {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < n; ++k)
      w |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return w;
  };
  for (; i + 8 <= bytes.size(); i += 8) h = Mix(h ^ word(i, 8));
  if (i < bytes.size()) h = Mix(h ^ word(i, bytes.size() - i));
  return h;
}

std::string Hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

struct Note {
  bool older = false;  // the previous version's note: no hashes
  std::uint64_t device = 0, inode = 0;
  std::int64_t oldSize = 0, cut = 0, newEnd = 0;
  std::uint64_t beforeSum = 0;
  std::int64_t block = kBlock;
  std::string oldTail;
  std::string head;  // the first new bytes: at least as many as the old bytes, unless fewer
  std::vector<std::uint64_t> hashes;  // of the new bytes, block by block
};

std::size_t HeadLength(std::int64_t cut, std::int64_t newEnd, std::size_t most) {
  return static_cast<std::size_t>(std::min<std::int64_t>(newEnd - cut, static_cast<std::int64_t>(most)));
}

// The blocks end at each multiple of `block` after the cut and before the end, and at the end.
std::int64_t BlockCount(std::int64_t cut, std::int64_t newEnd, std::int64_t block) {
  return (newEnd + block - 1) / block - cut / block;
}
std::int64_t BlockEnd(std::int64_t cut, std::int64_t newEnd, std::int64_t block, std::size_t i) {
  return std::min(newEnd, (cut / block + 1 + static_cast<std::int64_t>(i)) * block);
}
std::int64_t BlockStart(std::int64_t cut, std::int64_t newEnd, std::int64_t block, std::size_t i) {
  return i == 0 ? cut : BlockEnd(cut, newEnd, block, i - 1);
}

std::string Encode(const Note& n) {
  std::string text(kNoteHeader);
  text += std::to_string(n.device) + " " + std::to_string(n.inode) + " " +
          std::to_string(n.oldSize) + " " + std::to_string(n.cut) + " " +
          std::to_string(n.newEnd) + " " + Hex(n.beforeSum) + " " + std::to_string(n.block) + "\n";
  text += n.oldTail;
  text += n.head;
  text += '\n';
  text.reserve(text.size() + n.hashes.size() * kHashDigits + 32);
  for (const std::uint64_t h : n.hashes) text += Hex(h);
  text += '\n';
  const std::uint64_t sum = Fnv1a64(text);  // of every byte before its own line
  return text + "sum " + Hex(sum) + "\n";
}

// Reads one number and the separator after it.
template <typename T>
bool Take(std::string_view& s, T& value, char separator, int base = 10) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || end == s.data() || end == s.data() + s.size() || *end != separator)
    return false;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()) + 1);
  return true;
}

// A note as Encode, or the previous version, writes it and nothing else; the numbers must make
// sense together.
bool Decode(std::string_view text, Note& n) {
  constexpr std::size_t kSumLine = 4 + kHashDigits + 1;  // "sum " and 16 digits and LF
  n.older = text.starts_with(kOlderNoteHeader);
  const std::string_view header = n.older ? kOlderNoteHeader : kNoteHeader;
  if (!text.starts_with(header) || text.size() < header.size() + kSumLine + 1) return false;
  const std::string_view body = text.substr(0, text.size() - kSumLine);
  std::string_view sumLine = text.substr(body.size());
  std::uint64_t sum = 0;
  if (!sumLine.starts_with("sum ")) return false;
  sumLine.remove_prefix(4);
  if (!Take(sumLine, sum, '\n', 16) || !sumLine.empty() || sum != Fnv1a64(body)) return false;
  std::string_view s = body.substr(header.size());
  if (!Take(s, n.device, ' ') || !Take(s, n.inode, ' ') || !Take(s, n.oldSize, ' ') ||
      !Take(s, n.cut, ' ') || !Take(s, n.newEnd, ' ') ||
      !Take(s, n.beforeSum, n.older ? '\n' : ' ', 16) || (!n.older && !Take(s, n.block, '\n')))
    return false;
  if (n.cut < 0 || n.oldSize < n.cut || n.oldSize - n.cut > kAppendSearch || n.newEnd <= n.cut ||
      n.block < 64 || n.block > (1 << 24))
    return false;
  const auto tail = static_cast<std::size_t>(n.oldSize - n.cut);
  const std::size_t head =
      HeadLength(n.cut, n.newEnd, n.older ? kOlderHeadBytes : kHeadBytes);
  if (s.size() < tail + head + 1 || s[tail + head] != '\n') return false;
  n.oldTail.assign(s.substr(0, tail));
  n.head.assign(s.substr(tail, head));
  s.remove_prefix(tail + head + 1);
  if (n.older) {
    if (!s.empty()) return false;
  } else {
    const std::int64_t count = BlockCount(n.cut, n.newEnd, n.block);
    if (static_cast<std::int64_t>(s.size()) != count * static_cast<std::int64_t>(kHashDigits) + 1 ||
        s.back() != '\n')
      return false;
    n.hashes.resize(static_cast<std::size_t>(count));
    for (std::uint64_t& h : n.hashes) {
      const auto [end, ec] = std::from_chars(s.data(), s.data() + kHashDigits, h, 16);
      if (ec != std::errc() || end != s.data() + kHashDigits) return false;
      s.remove_prefix(kHashDigits);
    }
  }
  return n.oldTail.empty() || n.oldTail[0] == kEndOfFileMark;
}

int ReadAt(int fd, std::int64_t at, std::string& bytes) {
  if (const auto r = Fs().Seek(fd, at, SEEK_SET); r < 0) return static_cast<int>(r);
  const long got = ReadFully(fd, bytes.data(), bytes.size());
  if (got < 0) return static_cast<int>(got);
  return static_cast<std::size_t>(got) == bytes.size() ? 0 : -EIO;
}

// The checksum of the bytes before `cut` that a note covers, read from `fd`.
int SumBefore(int fd, std::int64_t cut, std::uint64_t* sum) {
  const std::int64_t from = std::max<std::int64_t>(0, cut - kBeforeWindow);
  std::string bytes(static_cast<std::size_t>(cut - from), '\0');
  if (const int r = ReadAt(fd, from, bytes)) return r;
  *sum = Fnv1a64(bytes);
  return 0;
}

// How many first bytes `a` and `b` share.
std::size_t SharedPrefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

// How many of the file's bytes from the cut on, of which there are `length`, are proven a
// prefix of the append's own bytes: by the first new bytes, which the note holds whole, and
// then by whole blocks whose hashes match. A block that the file holds only a part of proves
// nothing: its part may as well be another program's bytes.
std::int64_t ProvenLength(int fd, const Note& note, std::int64_t length) {
  std::string found(std::min(note.head.size(), static_cast<std::size_t>(length)), '\0');
  if (ReadAt(fd, note.cut, found) < 0) return 0;
  std::int64_t proven = static_cast<std::int64_t>(SharedPrefix(found, note.head));
  if (proven < static_cast<std::int64_t>(found.size())) return proven;  // unlike its own bytes
  std::string block;
  for (std::size_t i = 0; i < note.hashes.size(); ++i) {
    const std::int64_t from = BlockStart(note.cut, note.newEnd, note.block, i);
    const std::int64_t to = BlockEnd(note.cut, note.newEnd, note.block, i);
    if (to - note.cut > length) break;
    block.resize(static_cast<std::size_t>(to - from));
    if (ReadAt(fd, from, block) < 0 || BlockHash(block) != note.hashes[i]) break;
    proven = std::max(proven, to - note.cut);
  }
  return proven;
}

// Whether the file's bytes from the cut on are all the append's own as a kill leaves them:
// new bytes written over a part of the old ones, with the rest of the old ones after them;
// or new bytes only, every one proven (ProvenLength).
bool OnlyOwnBytes(int fd, const Note& note, std::int64_t length) {
  const auto tail = static_cast<std::int64_t>(note.oldTail.size());
  if (length == tail) {
    std::string found(static_cast<std::size_t>(length), '\0');
    if (ReadAt(fd, note.cut, found) < 0) return false;
    const std::size_t written = SharedPrefix(found, note.head);
    if (std::string_view(found).substr(written) == std::string_view(note.oldTail).substr(written))
      return true;
  }
  // Past the old bytes, or an append shorter than them that cut them off.
  if (length > note.newEnd - note.cut || (length < tail && length != note.newEnd - note.cut))
    return false;
  return ProvenLength(fd, note, length) == length;
}

// Whether the note names the file open at `fd` and the bytes before its cut are the ones that
// were there.
bool ForThisFile(int fd, const FileInfo& info, const Note& note) {
  std::uint64_t sum = 0;
  return info.device == note.device && info.inode == note.inode && info.size >= note.cut &&
         SumBefore(fd, note.cut, &sum) == 0 && sum == note.beforeSum;
}

// Puts the old bytes back from the cut on and the old length, and flushes: 0 or -errno.
int PutBack(int fd, std::int64_t cut, std::string_view oldTail, std::int64_t oldSize) {
  if (const auto r = Fs().Seek(fd, cut, SEEK_SET); r < 0) return static_cast<int>(r);
  if (const int r = WriteFully(fd, oldTail.data(), oldTail.size())) return r;
  if (const int r = Fs().Truncate(fd, oldSize); r < 0) return r;
  return Fs().Sync(fd);
}

int RemoveJournal(const std::string& journal) {
  if (const int r = Fs().Unlink(journal); r < 0) return r;
  return SyncDirectory(DirectoryOf(journal));
}

// Whether the note fits the file at `dataPath` as it is now: it may be applied.
bool Fits(const Note& note, const std::string& dataPath) {
  FileInfo info;
  const int fd = OpenPlainFile(dataPath, O_RDONLY, 0, &info);
  if (fd < 0) return false;
  const bool fits = ForThisFile(fd, info, note) && OnlyOwnBytes(fd, note, info.size - note.cut);
  Fs().Close(fd);
  return fits;
}

// The note at `journal` when it is a whole note of a plain file, else nothing.
bool ReadNote(const std::string& journal, Note& note) {
  FileInfo info;
  const int fd = OpenPlainFile(journal, O_RDONLY | O_NOFOLLOW, 0, &info);
  if (fd < 0) return false;
  std::string text;
  bool read = info.size <= kLargestNote;
  if (read) {
    text.resize(static_cast<std::size_t>(info.size));
    read = ReadFully(fd, text.data(), text.size()) == static_cast<long>(text.size());
  }
  Fs().Close(fd);
  return read && Decode(text, note);
}

}  // namespace

int RecoverAppend(const std::string& dataPath, JournalFinding* finding) {
  *finding = JournalFinding::None;
  const std::string journal = JournalPathOf(dataPath);
  FileInfo present;
  if (const int r = Fs().StatLink(journal, &present); r == -ENOENT) return 0;
  else if (r < 0) return r;
  if (present.regular && present.size == 0) return RemoveJournal(journal);
  Note note;
  if (ReadNote(journal, note) && Fits(note, dataPath)) {
    const int fd = OpenPlainFile(dataPath, O_WRONLY, 0);
    if (fd < 0) return fd;  // the note stays, to be applied once the file can be written
    const int put = PutBack(fd, note.cut, note.oldTail, note.oldSize);
    const int closed = Fs().Close(fd);
    if (put < 0) return put;
    if (closed < 0) return closed;
    *finding = JournalFinding::RolledBack;
    return RemoveJournal(journal);
  }
  // Not a note of ours for this file as it is: another program changed the file since, the
  // note was damaged, or it was planted. It is kept for a person to look at, never applied.
  if (const int r = Fs().Rename(journal, StaleJournalPathOf(dataPath)); r < 0) return r;
  *finding = JournalFinding::SetAside;
  return SyncDirectory(DirectoryOf(journal));
}

int InspectSetAsideNote(const std::string& dataPath, SetAsideAppend* found) {
  *found = {};
  Note note;
  if (!ReadNote(StaleJournalPathOf(dataPath), note)) return 0;
  FileInfo info;
  const int fd = OpenPlainFile(dataPath, O_RDONLY, 0, &info);
  if (fd < 0) return fd;
  if (ForThisFile(fd, info, note)) {
    found->forThisFile = true;
    found->cut = note.cut;
    found->newEnd = note.newEnd;
    found->provenEnd = note.cut + ProvenLength(fd, note, info.size - note.cut);
  }
  return Fs().Close(fd);
}

int JournaledAppend::Open(const std::string& path) {
  Abandon();
  path_ = path;
  touched_ = happened_ = false;
  FileInfo info;
  const int fd = OpenPlainFile(path, O_RDWR, 0, &info);
  if (fd < 0) return fd;
  fd_ = fd;
  int err = 0;
  // The searched bytes, two before them that tell whether a line ends before the cut, and the
  // bytes before the cut that the note's checksum covers.
  const std::int64_t start = err ? 0 : std::max<std::int64_t>(0, info.size - kAppendSearch - kBeforeWindow - 2);
  std::string tail;
  if (!err) {
    tail.resize(static_cast<std::size_t>(info.size - start));
    if (const auto r = Fs().Seek(fd_, start, SEEK_SET); r < 0) err = static_cast<int>(r);
  }
  if (!err) {
    const long got = ReadFully(fd_, tail.data(), tail.size());
    if (got < 0) err = static_cast<int>(got);
    else tail.resize(static_cast<std::size_t>(got));
  }
  if (err) {
    Abandon();
    return err;
  }
  info_ = info;
  oldSize_ = start + static_cast<std::int64_t>(tail.size());
  const std::int64_t searchFrom = std::max<std::int64_t>(start, oldSize_ - kAppendSearch);
  const auto mark = tail.find(kEndOfFileMark, static_cast<std::size_t>(searchFrom - start));
  cut_ = mark == std::string::npos ? oldSize_ : start + static_cast<std::int64_t>(mark);
  const auto cutAt = static_cast<std::size_t>(cut_ - start);
  oldTail_ = tail.substr(cutAt);
  const std::size_t before = std::min<std::size_t>(cutAt, static_cast<std::size_t>(kBeforeWindow));
  beforeSum_ = Fnv1a64(std::string_view(tail).substr(cutAt - before, before));
  // The line before the cut is open unless it ends with CR, or with CR LF.
  lastLineOpen_ = cutAt > 0 && !LineStartsAt(tail, cutAt);
  return 0;
}

int JournaledAppend::WriteNote(std::int64_t newEnd, std::string_view bytes) {
  Note note{false, info_.device, info_.inode, oldSize_, cut_, newEnd, beforeSum_, kBlock, oldTail_,
            std::string(bytes.substr(0, HeadLength(cut_, newEnd, kHeadBytes))), {}};
  note.hashes.resize(static_cast<std::size_t>(BlockCount(cut_, newEnd, kBlock)));
  // An import appends hundreds of megabytes: their blocks are hashed on every core, a run of
  // 4 MiB of them at a time.
  constexpr std::size_t kBlocksAPiece = 1024;
  const std::size_t count = note.hashes.size();
  OnCores((count + kBlocksAPiece - 1) / kBlocksAPiece, [&](std::size_t piece) {
    for (std::size_t i = piece * kBlocksAPiece; i < std::min(count, (piece + 1) * kBlocksAPiece); ++i) {
      const std::int64_t from = BlockStart(cut_, newEnd, kBlock, i);
      const std::int64_t to = BlockEnd(cut_, newEnd, kBlock, i);
      note.hashes[i] = BlockHash(bytes.substr(static_cast<std::size_t>(from - cut_),
                                              static_cast<std::size_t>(to - from)));
    }
  });
  const std::string text = Encode(note);
  const std::string journal = JournalPathOf(path_);
  // The note is written whole under a name of its own and put in place by one rename, so that
  // a kill leaves either no note or a whole one.
  std::string temp;
  const int fd = CreateTempBeside(journal, 0600, &temp);
  if (fd < 0) return fd;
  int err = WriteFully(fd, text.data(), text.size());
  if (!err) err = Fs().Sync(fd);
  if (const int r = Fs().Close(fd); r < 0 && !err) err = r;
  // Never over anything of that name: the lock's holder has dealt with any note before.
  if (!err) {
    FileInfo there;
    const int st = Fs().StatLink(journal, &there);
    err = st == 0 ? -EEXIST : st == -ENOENT ? 0 : st;
  }
  if (!err) err = Fs().Rename(temp, journal);
  if (err) {
    Fs().Unlink(temp);
    return err;
  }
  noted_ = true;
  err = SyncDirectory(DirectoryOf(journal));
  if (err) RemoveNote();
  return err;
}

int JournaledAppend::RemoveNote() {
  if (!noted_) return 0;
  const int r = Fs().Unlink(JournalPathOf(path_));
  if (r == 0) noted_ = false;
  return r;
}

void JournaledAppend::RollBack(int fd) {
  // If this fails too, the note stays and the next writer or start-up puts the bytes back.
  if (PutBack(fd, cut_, oldTail_, oldSize_) == 0) RemoveNote();
}

int JournaledAppend::Commit(std::string_view bytes) {
  const std::int64_t newEnd = cut_ + static_cast<std::int64_t>(bytes.size());
  if (const int r = WriteNote(newEnd, bytes)) {
    Abandon();
    return r;
  }
  touched_ = true;
  int err = 0;
  if (const auto r = Fs().Seek(fd_, cut_, SEEK_SET); r < 0) err = static_cast<int>(r);
  if (!err) err = WriteFully(fd_, bytes.data(), bytes.size());
  if (!err && newEnd < oldSize_) err = Fs().Truncate(fd_, newEnd);
  if (!err) err = Fs().Sync(fd_);
  if (!err) err = Fs().Stat(fd_, &info_);
  if (err) {
    Abandon();  // puts the old bytes back; the note stays when that fails
    return err;
  }
  const int fd = fd_;
  fd_ = -1;  // a failed close still releases the descriptor
  err = Fs().Close(fd);
  // Once the note is gone the new bytes stay: until then they are undone on any failure.
  if (!err) err = RemoveNote();
  if (err) {
    const int again = OpenPlainFile(path_, O_WRONLY, 0);
    if (again >= 0) {
      RollBack(again);
      Fs().Close(again);
    }
    return err;
  }
  happened_ = true;
  return SyncDirectory(DirectoryOf(path_));
}

void JournaledAppend::Abandon() {
  // An append left half way (by an exception) puts the old bytes back; if that fails too, the
  // note stays for the next writer or start-up.
  if (fd_ >= 0 && touched_) RollBack(fd_);
  if (fd_ >= 0) Fs().Close(fd_);
  fd_ = -1;
  if (!touched_) RemoveNote();
}

}  // namespace tolvane
