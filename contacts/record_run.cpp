#include "contacts/record_run.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "contacts/record_format.h"

namespace tolvane {
namespace {

// The bytes of [p, p + 64) as bit masks: the CRs that no LF follows (the byte after the last
// is p[64], which must be readable), and the 0xFF bytes.
struct Masks {
  std::uint64_t lone = 0, marker = 0;
};

#ifdef __SSE2__
std::uint64_t Mask16(__m128i eq, int shift) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << shift;
}
#endif

Masks MasksOf(const char* p) {
  Masks m;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8(kCR), lf = _mm_set1_epi8(kLF), ff = _mm_set1_epi8(kMarkerByte);
  std::uint64_t crs = 0, lfs = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k + 1));
    crs |= Mask16(_mm_cmpeq_epi8(here, cr), 16 * k);
    lfs |= Mask16(_mm_cmpeq_epi8(next, lf), 16 * k);
    m.marker |= Mask16(_mm_cmpeq_epi8(here, ff), 16 * k);
  }
  m.lone = crs & ~lfs;
#else
  for (int i = 0; i < 64; ++i) {
    if (p[i] == kCR && p[i + 1] != kLF) m.lone |= std::uint64_t{1} << i;
    if (p[i] == kMarkerByte) m.marker |= std::uint64_t{1} << i;
  }
#endif
  return m;
}

}  // namespace

RecordRun FindRecordRun(std::string_view block, std::size_t records) {
  const char* const p = block.data();
  const std::size_t n = block.size();
  std::size_t passed = 0;
  std::size_t lastMarker = 0;  // where the last marker line passed begins
  std::size_t lone = n;        // the first CR without its LF before the stop, or n
  // Each 0xFF that is a marker line's second byte is one more record, up to the one that
  // starts the record after them; a CR alone before that ends the run first. A CR and the
  // 0xFF of a marker line are never one byte apart in either order, so the bytes can be taken
  // in the order of their own positions.
  auto atMarkerByte = [&](std::size_t q) {  // true: the stop
    if (q == 0 || !MarkerLineAt(block, q - 1)) return false;
    if (passed == records) return true;
    ++passed;
    lastMarker = q - 1;
    return false;
  };
  std::size_t i = 0;
  for (; i + 64 < n; i += 64) {
    const Masks m = MasksOf(p + i);
    for (std::uint64_t events = m.lone | m.marker; events; events &= events - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(events));
      if (m.lone >> (at - i) & 1) {
        lone = at;
        goto ended;
      }
      if (atMarkerByte(at)) return {at - 1, passed};
    }
  }
  for (; i < n; ++i) {
    if (p[i] == kCR && (i + 1 == n || p[i + 1] != kLF)) {
      lone = i;
      break;
    }
    if (p[i] == kMarkerByte && atMarkerByte(i)) return {i - 1, passed};
  }
ended:
  // The run ends after the last CR LF before the CR alone, or before the end of the block. No
  // CR lies between there and `lone`, so only a marker line at the run's end itself is past it.
  const void* cr = memrchr(p, kCR, lone);
  const std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) + 2 : 0;
  if (passed > 0 && lastMarker >= end) --passed;
  return {end, passed};
}

}  // namespace tolvane
