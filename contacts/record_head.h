#pragma once
// Follows the lines of a contact file and tells which record each belongs to, keeping the
// head of the record being read: its kind digit and the lines that make its display label.
//
// Every line that passes the marker-line test opens a record, wherever it stands; lines before
// the first marker line belong to no record (ordinal 0). A record's label lines are the lines
// after its marker line, up to the number its kind needs; a marker line met sooner ends the
// record early and the missing label lines stay empty. Every reader counts records this way.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

struct RecordHead {
  char digit = 0;                     // the marker line's third character, 0 when it has none
  std::array<std::string, 3> labels;  // label lines in field order; unused ones stay empty
};

class RecordTracker {
 public:
  // Takes the next line. Returns true when it is a marker line: it then opens record
  // Ordinal(), and Finished() holds the head of the record it ended (if Ordinal() > 1).
  bool Feed(std::string_view line);
  std::size_t Ordinal() const { return ordinal_; }
  const RecordHead& Head() const { return head_; }
  const RecordHead& Finished() const { return finished_; }
  // Whether the current record's label lines have all been read.
  bool HeadComplete() const { return taken_ == wanted_; }

 private:
  std::size_t ordinal_ = 0;
  std::size_t wanted_ = 0, taken_ = 0;  // label lines the current record needs and has
  RecordHead head_, finished_;
};

}  // namespace tolvane
