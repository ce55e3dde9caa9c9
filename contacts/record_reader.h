#pragma once
// The records of info.dat, read by one rule:
//
//   A line ends at CR; an LF right after that CR belongs to the line end, and an LF alone is an
//   ordinary byte; a last line without a line end is a line too. Nothing at or after the first
//   byte 0x1A is read. A line whose first two bytes are "!" and 0xFF is a marker line, and a
//   marker line always opens a record, wherever it stands. Its third byte is the kind digit
//   ("1" Person, "2" Company, "3" Site; any other, or none, makes a record of no known kind,
//   which has no fields). Lines before the first marker line belong to no record. A record's
//   body is its lines up to the next marker line: first its field lines, as many as its kind
//   has, then its notes lines. A record that the next marker line (or the end) cuts short
//   lacks fields, and those are empty, as are its notes.
//
// RecordRule is that rule a line at a time, for the readers that go line by line (through a
// TextFile, or the start-up load's window); RecordSpanAt and ForEachRecordSpan apply it to a
// block in memory and say where every part of each record lies.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/record_format.h"
#include "contacts/record_kind.h"

namespace tolvane {

// What each line is, told the lines in file order.
class RecordRule {
 public:
  enum class Role { Before, Marker, Field, Notes };  // Before: in front of the first record

  // A marker line of kind digit `digit` (0: none) opens the next record.
  void Open(char digit) {
    ++ordinal_;
    digit_ = digit;
    kind_ = KindOfDigit(digit);
    fieldCount_ = kind_ ? kind_->fields.size() : 0;
    fieldLines_ = 0;
  }
  // The role of the next line, which is no marker line.
  Role Body() {
    if (ordinal_ == 0) return Role::Before;
    if (fieldLines_ < fieldCount_) {
      ++fieldLines_;
      return Role::Field;
    }
    return Role::Notes;
  }
  // The role of the next line, given its first three bytes (all of a shorter line).
  Role Next(std::string_view start) {
    if (!IsMarkerLine(start)) return Body();
    Open(DigitOf(start));
    return Role::Marker;
  }

  std::size_t ordinal() const { return ordinal_; }  // of the record at hand, from 1; 0 before
  char digit() const { return digit_; }
  const KindInfo* kind() const { return kind_; }    // nullptr: no known kind
  std::size_t fieldCount() const { return fieldCount_; }
  std::size_t fieldLines() const { return fieldLines_; }  // the record's field lines so far
  std::size_t field() const { return fieldLines_ - 1; }   // the index of the last Field line

 private:
  std::size_t ordinal_ = 0, fieldCount_ = 0, fieldLines_ = 0;
  char digit_ = 0;
  const KindInfo* kind_ = nullptr;
};

// Bytes [begin, end) of a block.
struct ByteSpan {
  std::size_t begin = 0, end = 0;
  std::string_view In(std::string_view block) const { return block.substr(begin, end - begin); }
  bool empty() const { return begin == end; }
};

// The line that starts at `at` of `block`, without its line end; `next` becomes where the line
// after it starts, or the size of `block`.
inline ByteSpan LineAt(std::string_view block, std::size_t at, std::size_t& next) {
  const std::size_t n = block.size();
  const void* cr = std::memchr(block.data() + at, kCR, n - at);
  if (!cr) {
    next = n;
    return {at, n};
  }
  const auto end = static_cast<std::size_t>(static_cast<const char*>(cr) - block.data());
  next = end + 1 < n && block[end + 1] == kLF ? end + 2 : end + 1;
  return {at, end};
}

// One record of a block: where each of its parts lies.
struct RecordSpan {
  std::size_t ordinal = 0;          // from 1, as ForEachRecordSpan counts
  std::size_t begin = 0, end = 0;   // from its marker line to the next one, or the block's end
  ByteSpan marker;                  // the marker line, without its line end
  char digit = 0;                   // the kind digit, 0 when the marker line has none
  const KindInfo* kind = nullptr;   // nullptr: no known kind
  // The kind's field lines in file order, without their line ends; one the record lacks is
  // empty (at `end`).
  std::array<ByteSpan, kMostFields> fields{};
  std::size_t fieldLines = 0;       // how many field lines the record holds
  // The notes lines with the line ends between them, none after the last; empty when none.
  ByteSpan notes;

  std::size_t fieldCount() const { return kind ? kind->fields.size() : 0; }
  bool cutShort() const { return fieldLines < fieldCount(); }
};

// The record whose marker line begins at `at` of `block` (bytes read: no end-of-file mark).
RecordSpan RecordSpanAt(std::string_view block, std::size_t at, std::size_t ordinal = 1);

// Where the first record of `block` begins: the bytes before it belong to no record.
inline std::size_t FirstRecord(std::string_view block) { return NextMarkerLine(block, 0); }

// Calls visit(const RecordSpan&) for each record of `block` up to its first end-of-file mark,
// in file order, the ordinals counted from `first`. Gives how many records there were.
template <typename Visit>
std::size_t ForEachRecordSpan(std::string_view block, Visit&& visit, std::size_t first = 1) {
  block = block.substr(0, DataEnd(block));
  std::size_t k = first;
  for (std::size_t at = FirstRecord(block); at < block.size(); ++k) {
    const RecordSpan span = RecordSpanAt(block, at, k);
    visit(span);
    at = span.end;
  }
  return k - first;
}

// The notes of `span` as every reader gives them: its lines joined with CR LF.
std::string NotesText(std::string_view block, const RecordSpan& span);
// The whole record of `span`, marker line first, as a rewrite takes it out: its lines joined
// with CR LF, without the last line's end (RecordTexts in rewrite.h).
std::string RecordText(std::string_view block, const RecordSpan& span);
// Sets `record` to the record of `span`; false, leaving it as it was, for a record of no known
// kind.
bool ToRecord(std::string_view block, const RecordSpan& span, Record& record);

}  // namespace tolvane
