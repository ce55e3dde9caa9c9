#pragma once
// What Find matches: a query on the first level of collation.h, without regard to case or
// accents ("muller" finds "Müller"), never across a line end. The one matcher of Find and of
// the command line's query. Plain C++.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/record_kind.h"
#include "index/collation.h"

namespace tolvane {

// The query folded, and which bytes can begin a match of it.
class FindPattern {
 public:
  // `query` in Windows-1252.
  explicit FindPattern(std::string_view query);
  // A query that folds to nothing matches nothing.
  bool empty() const { return folded_.empty(); }

  // Where in [from, end) of `text` the first match begins, or npos. A match stays on one line.
  std::size_t Find(std::string_view text, std::size_t from, std::size_t end) const;
  // Where the match that Find gave at `at` ends (one past its last byte that weighs something).
  std::size_t MatchEnd(std::string_view text, std::size_t at, std::size_t end) const;
  // Whether `text` holds a match.
  bool In(std::string_view text) const {
    return !empty() && Find(text, 0, text.size()) != std::string_view::npos;
  }

  struct Run {  // byte values lo to hi
    int lo, hi;
  };

 private:
  enum class Step { Done, Differs, Agrees };  // the query ended; a weight differs; all agreed

  std::uint8_t First() const { return static_cast<std::uint8_t>(folded_[0]); }
  bool PairCanBegin(int a, int b) const;
  Step Consume(const PrimaryWeights& w, int j, std::size_t& k) const;
  bool BeginsAt(const unsigned char* bytes, std::size_t c, std::size_t end) const;
  bool MatchesFrom(const unsigned char* bytes, std::size_t p, int j, std::size_t end,
                   std::size_t* last = nullptr) const;
  static std::vector<Run> RunsOf(const std::array<bool, 256>& set);

  std::string folded_;
  std::array<PrimaryWeights, 256> weights_{};  // the collation's, at hand
  std::array<bool, 256> first_{};
  std::bitset<65536> pairs_;  // [a << 8 | b]: PairCanBegin(a, b)
  std::vector<Run> firstRuns_, secondRuns_;  // with 0x20 set: the bytes that can begin a
                                            // match, and the plain ASCII ones that can follow
};

// Whether any field or the notes of `record` hold a match of `pattern`, as Find looks
// through a record's lines.
bool RecordMatches(const Record& record, const FindPattern& pattern);

}  // namespace tolvane
