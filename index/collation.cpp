#include "index/collation.h"

#include <algorithm>
#include <cstring>

#include "index/collation_table.h"

namespace tolvane {
namespace {

constexpr PrimaryWeights kNothing{};
const CollationTable* active = &kCollationTable;

const CollationWeights& Of(const CollationTable& table, char byte) {
  return table.bytes[static_cast<unsigned char>(byte)];
}

// The weights of the byte at `pos`, which may depend on the byte before it.
const CollationWeights& WeightsAt(const CollationTable& table, std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  const CollationWeights& own = table.bytes[byte];
  if (!own.contracting || pos == 0) return own;
  const auto previous = static_cast<unsigned char>(text[pos - 1]);
  for (std::size_t i = 0; i < table.contractionCount; ++i) {
    const Contraction& c = table.contractions[i];
    if (c.byte == byte && c.previous == previous) return c.weights;
  }
  return own;
}

// The weights of one level of a text from `pos` on, one at a time; 0 after the last. With
// `numbers`, a run of digits weighs as the number it is (collation_table.h), and `pos` must
// not lie within one.
template <PrimaryWeights CollationWeights::*Level>
class LevelWeights {
 public:
  LevelWeights(const CollationTable& table, std::string_view text, std::size_t pos, bool numbers)
      : table_(table), text_(text), pos_(pos), numbers_(numbers) {}
  std::uint8_t Next() {
    for (;;) {
      if (taken_ < of_->count) return of_->weight[taken_++];
      if (digit_ < digitsEnd_) return Of(table_, text_[digit_++]).primary.weight[0];
      if (pos_ == text_.size()) return 0;
      const CollationWeights& w = WeightsAt(table_, text_, pos_);
      taken_ = 0;
      if (numbers_ && w.digit) {
        StartNumber();
      } else {
        of_ = &(w.*Level);
        ++pos_;
      }
    }
  }

 private:
  // The number whose digits start at pos_: its weights before its digits, and on the first
  // level the digits after them, without the leading zeros ("007" is 7, "00" is 0).
  void StartNumber() {
    while (pos_ + 1 < text_.size() && text_[pos_] == '0' && Of(table_, text_[pos_ + 1]).digit) ++pos_;
    std::size_t end = pos_;
    while (end < text_.size() && end - pos_ < kNumberDigits && Of(table_, text_[end]).digit) ++end;
    head_ = table_.number.*Level;
    if constexpr (Level == &CollationWeights::primary) {
      const auto digits = static_cast<std::uint8_t>(end - pos_);
      if (digits <= kShortNumber) {
        head_.weight[head_.count++] = digits;
      } else {
        head_.weight[head_.count++] = kShortNumber + 1;
        head_.weight[head_.count++] = static_cast<std::uint8_t>(digits - kShortNumber);
      }
      digit_ = pos_;
      digitsEnd_ = end;
    }
    of_ = &head_;
    pos_ = end;
  }

  const CollationTable& table_;
  std::string_view text_;
  std::size_t pos_;
  bool numbers_;
  const PrimaryWeights* of_ = &kNothing;
  std::uint8_t taken_ = 0;
  PrimaryWeights head_{};
  std::size_t digit_ = 0, digitsEnd_ = 0;  // the digits of a number yet to weigh
};

// Weights are never 0, so the end of the shorter text sorts first. Bytes of one weight each, as
// most are, are compared straight from the table.
template <PrimaryWeights CollationWeights::*Level>
int CompareLevel(const CollationTable& t, std::string_view a, std::string_view b, std::size_t from, bool numbers) {
  std::size_t i = from;
  for (; i < a.size() && i < b.size(); ++i) {
    const CollationWeights& x = Of(t, a[i]);
    const CollationWeights& y = Of(t, b[i]);
    if ((x.*Level).count != 1 || (y.*Level).count != 1 || x.contracting || y.contracting) break;
    if (numbers && (x.digit || y.digit)) break;
    if (const int c = (x.*Level).weight[0] - (y.*Level).weight[0]) return c;
  }
  LevelWeights<Level> rest(t, a, i, numbers), restOfB(t, b, i, numbers);
  for (;;) {
    const int u = rest.Next(), v = restOfB.Next();
    if (u != v) return u - v;
    if (u == 0) return 0;
  }
}

// The length of the bytes both texts start with: they weigh the same in both, on every level,
// so the comparison starts after them. Equal runs are passed eight bytes at a time.
std::size_t CommonStart(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (n - i >= 8 && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Compares on the first `levels` levels, digits as numbers where `numbers`. Where both texts
// hold simple bytes, all three levels are compared in one pass, the first difference of the
// second and third kept for when the first level is equal throughout.
int CompareLevels(std::string_view a, std::string_view b, int levels, bool numbers) {
  const CollationTable& t = *active;
  std::size_t i = CommonStart(a, b);
  if (i == a.size() && i == b.size()) return 0;
  if (numbers)  // the digits both start with are only part of their numbers
    while (i > 0 && Of(t, a[i - 1]).digit) --i;
  int secondary = 0, tertiary = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    const CollationWeights& x = Of(t, a[i]);
    const CollationWeights& y = Of(t, b[i]);
    if (!x.simple || !y.simple) break;
    if (const int c = x.primary.weight[0] - y.primary.weight[0]) return c;
    if (!secondary) secondary = x.secondary.weight[0] - y.secondary.weight[0];
    if (!tertiary) tertiary = x.tertiary.weight[0] - y.tertiary.weight[0];
  }
  if (const int c = CompareLevel<&CollationWeights::primary>(t, a, b, i, numbers); c || levels == 1) return c;
  if (!secondary) secondary = CompareLevel<&CollationWeights::secondary>(t, a, b, i, numbers);
  if (secondary || levels == 2) return secondary;
  return tertiary ? tertiary : CompareLevel<&CollationWeights::tertiary>(t, a, b, i, numbers);
}

bool WeighsNumbers(const CollationTable& t) { return t.number.primary.count != 0; }

}  // namespace

const CollationTable& ActiveCollation() { return *active; }
void UseCollation(const CollationTable& table) { active = &table; }

const PrimaryWeights& PrimaryOf(unsigned char byte) { return active->bytes[byte].primary; }

void AppendPrimary(std::string_view text, std::string& out) {
  const CollationTable& t = *active;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const PrimaryWeights& w = WeightsAt(t, text, pos).primary;
    out.append(reinterpret_cast<const char*>(w.weight), w.count);
  }
}

std::size_t CopySortKey(std::string_view text, std::uint8_t* out, std::size_t size) {
  const CollationTable& t = *active;
  std::size_t n = 0, pos = 0;
  for (; pos < text.size() && n < size && Of(t, text[pos]).simple; ++pos) out[n++] = Of(t, text[pos]).primary.weight[0];
  if (pos == text.size()) {  // simple bytes only, as in most texts: one weight on each level
    for (const auto level : {&CollationWeights::secondary, &CollationWeights::tertiary}) {
      if (n == size) return n;
      out[n++] = 0;
      for (std::size_t i = 0; i < text.size() && n < size; ++i) out[n++] = (Of(t, text[i]).*level).weight[0];
    }
    if (n < size) out[n++] = 0;  // as below: the end of the last level
    return n;
  }
  const bool numbers = WeighsNumbers(t);
  auto copy = [&]<PrimaryWeights CollationWeights::*Level>(std::size_t from) {
    LevelWeights<Level> weights(t, text, from, numbers);
    while (n < size && (out[n] = weights.Next()) != 0) ++n;
    return n < size && (out[n++] = 0, true);  // the end of the level, and room after it
  };
  copy.template operator()<&CollationWeights::primary>(pos) &&
      copy.template operator()<&CollationWeights::secondary>(0) &&
      copy.template operator()<&CollationWeights::tertiary>(0);
  return n;
}

int ComparePrimary(std::string_view a, std::string_view b) { return CompareLevels(a, b, 1, false); }
int CompareNoCase(std::string_view a, std::string_view b) { return CompareLevels(a, b, 2, false); }
int CompareCollated(std::string_view a, std::string_view b) {
  return CompareLevels(a, b, 3, WeighsNumbers(*active));
}

int ComparePrimaryStart(std::string_view text, std::string_view primary) {
  LevelWeights<&CollationWeights::primary> weights(*active, text, 0, false);
  for (const char c : primary) {
    const int u = weights.Next(), v = static_cast<unsigned char>(c);
    if (u != v) return u - v;
  }
  return 0;
}

bool StartsWithPrimary(std::string_view text, std::string_view prefix) {
  std::string primary;
  AppendPrimary(prefix, primary);
  return ComparePrimaryStart(text, primary) == 0;
}

bool StartsStandTogether(std::string_view primary) {
  const CollationTable& t = *active;
  if (!WeighsNumbers(t)) return true;
  int low = t.number.primary.weight[0], high = low;
  for (char digit = '0'; digit <= '9'; ++digit) {
    low = std::min<int>(low, Of(t, digit).primary.weight[0]);
    high = std::max<int>(high, Of(t, digit).primary.weight[0]);
  }
  return std::none_of(primary.begin(), primary.end(), [&](char c) {
    const int w = static_cast<unsigned char>(c);
    return w >= low && w <= high;
  });
}

}  // namespace tolvane
