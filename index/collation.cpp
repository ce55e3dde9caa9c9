#include "index/collation.h"

#include <algorithm>
#include <cstring>

#include "index/collation_table.h"

namespace tolvane {
namespace {

constexpr PrimaryWeights kNothing{};

// The weights of the byte at `pos`, which may depend on the byte before it.
const CollationWeights& WeightsAt(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  const CollationWeights& own = kCollationTable.bytes[byte];
  if (!own.contracting || pos == 0) return own;
  const auto previous = static_cast<unsigned char>(text[pos - 1]);
  for (std::size_t i = 0; i < kCollationTable.contractionCount; ++i) {
    const Contraction& c = kCollationTable.contractions[i];
    if (c.byte == byte && c.previous == previous) return c.weights;
  }
  return own;
}

// The weights of one level of a text from `pos` on, one at a time; 0 after the last.
template <PrimaryWeights CollationWeights::*Level>
class LevelWeights {
 public:
  LevelWeights(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}
  std::uint8_t Next() {
    while (taken_ == of_->count) {
      if (pos_ == text_.size()) return 0;
      of_ = &(WeightsAt(text_, pos_++).*Level);
      taken_ = 0;
    }
    return of_->weight[taken_++];
  }

 private:
  std::string_view text_;
  std::size_t pos_;
  const PrimaryWeights* of_ = &kNothing;
  std::uint8_t taken_ = 0;
};

// Weights are never 0, so the end of the shorter text sorts first. Bytes of one weight each, as
// most are, are compared straight from the table.
template <PrimaryWeights CollationWeights::*Level>
int CompareLevel(std::string_view a, std::string_view b, std::size_t from) {
  std::size_t i = from;
  for (; i < a.size() && i < b.size(); ++i) {
    const CollationWeights& x = kCollationTable.bytes[static_cast<unsigned char>(a[i])];
    const CollationWeights& y = kCollationTable.bytes[static_cast<unsigned char>(b[i])];
    if ((x.*Level).count != 1 || (y.*Level).count != 1 || x.contracting || y.contracting) break;
    if (const int c = (x.*Level).weight[0] - (y.*Level).weight[0]) return c;
  }
  LevelWeights<Level> rest(a, i), restOfB(b, i);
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

// Compares on the first `levels` levels. Where both texts hold simple bytes, all three levels
// are compared in one pass, the first difference of the second and third kept for when the
// first level is equal throughout.
int CompareLevels(std::string_view a, std::string_view b, int levels) {
  std::size_t i = CommonStart(a, b);
  if (i == a.size() && i == b.size()) return 0;
  int secondary = 0, tertiary = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    const CollationWeights& x = kCollationTable.bytes[static_cast<unsigned char>(a[i])];
    const CollationWeights& y = kCollationTable.bytes[static_cast<unsigned char>(b[i])];
    if (!x.simple || !y.simple) break;
    if (const int c = x.primary.weight[0] - y.primary.weight[0]) return c;
    if (!secondary) secondary = x.secondary.weight[0] - y.secondary.weight[0];
    if (!tertiary) tertiary = x.tertiary.weight[0] - y.tertiary.weight[0];
  }
  if (const int c = CompareLevel<&CollationWeights::primary>(a, b, i); c || levels == 1) return c;
  if (!secondary) secondary = CompareLevel<&CollationWeights::secondary>(a, b, i);
  if (secondary || levels == 2) return secondary;
  return tertiary ? tertiary : CompareLevel<&CollationWeights::tertiary>(a, b, i);
}

}  // namespace

const PrimaryWeights& PrimaryOf(unsigned char byte) { return kCollationTable.bytes[byte].primary; }

void AppendPrimary(std::string_view text, std::string& out) {
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const PrimaryWeights& w = WeightsAt(text, pos).primary;
    out.append(reinterpret_cast<const char*>(w.weight), w.count);
  }
}

std::size_t CopySortKey(std::string_view text, std::uint8_t* out, std::size_t size) {
  std::size_t n = 0, pos = 0;
  for (; pos < text.size() && n < size && kCollationTable.bytes[static_cast<unsigned char>(text[pos])].simple; ++pos)
    out[n++] = kCollationTable.bytes[static_cast<unsigned char>(text[pos])].primary.weight[0];
  if (pos == text.size()) {  // simple bytes only, as in most texts: one weight on each level
    for (const auto level : {&CollationWeights::secondary, &CollationWeights::tertiary}) {
      if (n == size) return n;
      out[n++] = 0;
      for (std::size_t i = 0; i < text.size() && n < size; ++i)
        out[n++] = (kCollationTable.bytes[static_cast<unsigned char>(text[i])].*level).weight[0];
    }
    if (n < size) out[n++] = 0;  // as below: the end of the last level
    return n;
  }
  auto copy = [&]<PrimaryWeights CollationWeights::*Level>(std::size_t from) {
    LevelWeights<Level> weights(text, from);
    while (n < size && (out[n] = weights.Next()) != 0) ++n;
    return n < size && (out[n++] = 0, true);  // the end of the level, and room after it
  };
  copy.template operator()<&CollationWeights::primary>(pos) &&
      copy.template operator()<&CollationWeights::secondary>(0) &&
      copy.template operator()<&CollationWeights::tertiary>(0);
  return n;
}

int ComparePrimary(std::string_view a, std::string_view b) { return CompareLevels(a, b, 1); }
int CompareNoCase(std::string_view a, std::string_view b) { return CompareLevels(a, b, 2); }
int CompareCollated(std::string_view a, std::string_view b) { return CompareLevels(a, b, 3); }

int ComparePrimaryStart(std::string_view text, std::string_view primary) {
  LevelWeights<&CollationWeights::primary> weights(text, 0);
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

}  // namespace tolvane
