#include "find/find_pattern.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvane {
namespace {

constexpr std::size_t kMaxRuns = 6;  // more, and the bytes are looked up one by one

#if defined(__SSE2__)
// 0xFF in each byte of `v` that lies in one of `runs`.
__m128i InRuns(__m128i v, const std::vector<FindPattern::Run>& runs) {
  __m128i in = _mm_setzero_si128();
  for (const FindPattern::Run& r : runs) {
    const __m128i lo = _mm_set1_epi8(static_cast<char>(r.lo));
    const __m128i hi = _mm_set1_epi8(static_cast<char>(r.hi));
    in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_min_epu8(_mm_max_epu8(v, lo), hi)));
  }
  return in;
}
#endif

}  // namespace

FindPattern::FindPattern(std::string_view query) {
  AppendPrimary(query, folded_);
  if (folded_.empty()) return;
  std::array<bool, 256> firsts{}, seconds{};
  for (int b = 0; b < 256; ++b) {
    const PrimaryWeights& w = weights_[b] = PrimaryOf(static_cast<unsigned char>(b));
    for (int j = 0; j < w.count; ++j)
      if (w.weight[j] == First()) first_[b] = firsts[b | 0x20] = true;
  }
  for (int a = 0; a < 256; ++a) {
    if (!first_[a]) continue;
    for (int b = 0; b < 256; ++b) {
      pairs_[a << 8 | b] = PairCanBegin(a, b);
      if (pairs_[a << 8 | b] && b >= 0x20 && b < 0x7F) seconds[b | 0x20] = true;
    }
  }
  firstRuns_ = RunsOf(firsts);
  secondRuns_ = RunsOf(seconds);
}

std::size_t FindPattern::Find(std::string_view text, std::size_t from, std::size_t end) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t c = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a byte is looked at only when it can begin a match and the byte
  // after it can follow (or is no plain ASCII character, which the tables then judge).
  if (firstRuns_.size() <= kMaxRuns && secondRuns_.size() <= kMaxRuns) {
    const bool pairs = folded_.size() > 1;
    const __m128i space = _mm_set1_epi8(0x20), plain = _mm_set1_epi8(0x7F - 0x20);
    for (; c + 17 <= end; c += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + c));
      __m128i in = InRuns(_mm_or_si128(here, space), firstRuns_);
      if (pairs) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + c + 1));
        const __m128i shifted = _mm_sub_epi8(next, space);  // plain ASCII: 0 .. 0x5E
        const __m128i unusual = _mm_cmpeq_epi8(_mm_max_epu8(shifted, plain), shifted);
        in = _mm_and_si128(in, _mm_or_si128(unusual, InRuns(_mm_or_si128(next, space), secondRuns_)));
      }
      for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(in)); mask; mask &= mask - 1) {
        const std::size_t at = c + static_cast<std::size_t>(__builtin_ctz(mask));
        if (BeginsAt(bytes, at, end)) return at;
      }
    }
  }
#endif
  for (; c < end; ++c)
    if (BeginsAt(bytes, c, end)) return c;
  return std::string_view::npos;
}

// The values set in `set`, as runs of consecutive values.
std::vector<FindPattern::Run> FindPattern::RunsOf(const std::array<bool, 256>& set) {
  std::vector<Run> runs;
  for (int v = 0; v < 256; ++v) {
    if (!set[v]) continue;
    if (!runs.empty() && runs.back().hi + 1 == v)
      ++runs.back().hi;
    else
      runs.push_back({v, v});
  }
  return runs;
}

// Whether a match could begin in byte `a` when `b` follows it: most candidates fail here, at
// the query's second weight, by one look into a table. An ignored `b` says yes.
bool FindPattern::PairCanBegin(int a, int b) const {
  for (int j = 0; j < weights_[a].count; ++j) {
    std::size_t k = 0;
    const Step first = Consume(weights_[a], j, k);
    if (first == Step::Done) return true;
    if (first == Step::Differs || b == '\r' || b == '\n') continue;
    if (weights_[b].count == 0 || Consume(weights_[b], 0, k) != Step::Differs) return true;
  }
  return false;
}

// Compares the weights of one byte from `j` on with the query's from `k` on, moving `k`.
FindPattern::Step FindPattern::Consume(const PrimaryWeights& w, int j, std::size_t& k) const {
  for (; j < w.count; ++j, ++k) {
    if (k == folded_.size()) return Step::Done;
    if (w.weight[j] != static_cast<std::uint8_t>(folded_[k])) return Step::Differs;
  }
  return k == folded_.size() ? Step::Done : Step::Agrees;
}

bool FindPattern::BeginsAt(const unsigned char* bytes, std::size_t c, std::size_t end) const {
  if (!first_[bytes[c]]) return false;
  if (c + 1 < end && !pairs_[bytes[c] << 8 | bytes[c + 1]]) return false;
  const PrimaryWeights& w = weights_[bytes[c]];
  for (int j = 0; j < w.count; ++j)
    if (w.weight[j] == First() && MatchesFrom(bytes, c, j, end)) return true;
  return false;
}

std::size_t FindPattern::MatchEnd(std::string_view text, std::size_t at, std::size_t end) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const PrimaryWeights& w = weights_[bytes[at]];
  std::size_t last = at;
  for (int j = 0; j < w.count; ++j)
    if (w.weight[j] == First() && MatchesFrom(bytes, at, j, end, &last)) return last + 1;
  return at;
}

// Whether the folded query matches from weight `j` of byte `p` on; `last` is then told the
// byte where it ends.
bool FindPattern::MatchesFrom(const unsigned char* bytes, std::size_t p, int j, std::size_t end,
                              std::size_t* last) const {
  std::size_t k = 0;
  for (;;) {
    const PrimaryWeights& w = weights_[bytes[p]];
    for (; j < w.count; ++j) {
      if (w.weight[j] != static_cast<std::uint8_t>(folded_[k])) return false;
      if (++k == folded_.size()) {
        if (last) *last = p;
        return true;
      }
    }
    // On to the next byte that weighs something, never past the end of the line.
    do {
      if (++p >= end || bytes[p] == '\r' || bytes[p] == '\n') return false;
    } while (weights_[bytes[p]].count == 0);
    j = 0;
  }
}

bool RecordMatches(const Record& record, const FindPattern& pattern) {
  return pattern.In(record.notes) ||
         std::any_of(record.fields.begin(), record.fields.end(),
                     [&](const std::string& field) { return pattern.In(field); });
}

}  // namespace tolvane
