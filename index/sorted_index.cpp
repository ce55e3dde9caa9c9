#include "index/sorted_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "contacts/on_cores.h"
#include "index/collation.h"
#include "index/collation_table.h"

namespace tolvane {

bool BeforeInList(std::string_view a, std::size_t ka, std::string_view b, std::size_t kb) {
  if (a == b) return ka < kb;  // the same label twice, common among names
  if (const int c = CompareCollated(a, b)) return c < 0;
  if (const int c = a.compare(b)) return c < 0;
  return ka < kb;
}

bool SortedIndex::Before(std::uint32_t a, std::uint32_t b) const {
  return BeforeInList(table_.Label(a), a, table_.Label(b), b);
}

std::size_t SortedIndex::PositionOf(std::size_t k) const {
  return static_cast<std::size_t>(std::find(order_.begin(), order_.end(), k) - order_.begin());
}

std::size_t SortedIndex::PlaceFor(std::size_t k) const {
  const auto key = static_cast<std::uint32_t>(k);
  return static_cast<std::size_t>(
      std::lower_bound(order_.begin(), order_.end(), key,
                       [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); }) -
      order_.begin());
}

std::size_t SortedIndex::FirstWithPrefix(std::string_view prefix) const {
  // Texts that start with the prefix's letters stand together, right after those whose letters
  // sort before them; where numbers part them, the first of them in the list is looked for.
  std::string primary;
  AppendPrimary(prefix, primary);
  if (!StartsStandTogether(primary)) {
    const auto first = std::find_if(order_.begin(), order_.end(), [&](std::uint32_t k) {
      return ComparePrimaryStart(table_.Label(k), primary) == 0;
    });
    return static_cast<std::size_t>(first - order_.begin());
  }
  const auto first = std::partition_point(order_.begin(), order_.end(), [&](std::uint32_t k) {
    return ComparePrimaryStart(table_.Label(k), primary) < 0;
  });
  if (first == order_.end() || ComparePrimaryStart(table_.Label(*first), primary) != 0) return Count();
  return static_cast<std::size_t>(first - order_.begin());
}

std::size_t SortedIndex::Insert(std::size_t k) {
  const std::size_t pos = PlaceFor(k);
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<std::uint32_t>(k));
  return pos;
}

void SortedIndex::RecordRemoved(std::size_t k) {
  for (std::uint32_t& ordinal : order_)
    if (ordinal > k) --ordinal;
}

namespace {

// The sort of the whole table. Each label's sort key (collation.h) decides its place: its first
// two bytes choose a bucket, and the next 24 are held in the label's entry as numbers, so that
// almost every comparison is one of numbers and only entries of equal held keys read their
// labels. The buckets are counted, filled and sorted on several threads.
constexpr std::size_t kBucketBytes = 2, kHeldWords = 3;
constexpr std::size_t kKeyBytes = kBucketBytes + 8 * kHeldWords;

// One more than the greatest weight that a sort key can start with on any level, so that the
// buckets of two key bytes are few (the table's weights are ranks, far fewer than 256). The
// second byte of a number's key is the count of its digits: one weight up to kShortNumber.
std::size_t WeightBase(const CollationTable& table) {
  std::size_t greatest = table.number.primary.count ? kShortNumber + 1 : 0;
  auto note = [&](const CollationWeights& w) {
    for (const PrimaryWeights* level : {&w.primary, &w.secondary, &w.tertiary})
      for (std::size_t i = 0; i < level->count; ++i) greatest = std::max<std::size_t>(greatest, level->weight[i]);
  };
  for (const CollationWeights& w : table.bytes) note(w);
  for (std::size_t i = 0; i < table.contractionCount; ++i) note(table.contractions[i].weights);
  note(table.number);
  return greatest + 1;
}

std::uint32_t BucketOf(const std::uint8_t* key, std::size_t base) { return static_cast<std::uint32_t>(key[0] * base + key[1]); }

std::uint32_t BucketOf(std::string_view text, std::size_t base) {
  std::uint8_t key[kBucketBytes] = {};
  CopySortKey(text, key, kBucketBytes);
  return BucketOf(key, base);
}

struct SortEntry {
  std::uint64_t key[kHeldWords];  // the bytes after the bucket's, big-endian
  const char* text;               // the label, so that a tie needs no look-up in the table
  std::uint32_t size : 31;
  std::uint32_t whole : 1;        // the key ends within them: equal keys, texts equal to CompareCollated
  std::uint32_t ordinal;
  std::string_view Text() const { return {text, size}; }
};

std::uint64_t BigEndianAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The entry of a label, and its bucket.
SortEntry EntryOf(std::string_view text, std::uint32_t ordinal, std::size_t base, std::uint32_t& bucket) {
  std::uint8_t key[kKeyBytes + 1] = {};  // one more, to tell a key that just fits from a longer
  const std::size_t n = CopySortKey(text, key, sizeof key);
  bucket = BucketOf(key, base);
  SortEntry e;
  for (std::size_t i = 0; i < kHeldWords; ++i) e.key[i] = BigEndianAt(key + kBucketBytes + 8 * i);
  e.text = text.data();
  e.size = static_cast<std::uint32_t>(text.size());
  e.whole = n <= kKeyBytes;
  e.ordinal = ordinal;
  return e;
}

// Lambdas rather than functions, so that the sort inlines them.
constexpr auto ByKey = [](const SortEntry& a, const SortEntry& b) {
  for (std::size_t i = 0; i < kHeldWords; ++i)
    if (a.key[i] != b.key[i]) return a.key[i] < b.key[i];
  return a.ordinal < b.ordinal;
};

// The order of entries of equal held keys: CompareCollated (known to be equal when both keys
// are whole), then the exact bytes, then the ordinal.
constexpr auto ByLabel = [](const SortEntry& a, const SortEntry& b) {
  if (!(a.whole & b.whole))
    if (const int c = CompareCollated(a.Text(), b.Text())) return c < 0;
  if (const int c = a.Text().compare(b.Text())) return c < 0;
  return a.ordinal < b.ordinal;
};

// An array of trivial items, left unset. A large one is given pages as large as the system
// gives: a million entries would otherwise cost thousands of page faults.
template <typename T>
class LargeArray {
 public:
  explicit LargeArray(std::size_t count) : bytes_(std::max<std::size_t>(count * sizeof(T), 1)) {
    const bool large = bytes_ >= kHuge;
    if (large) bytes_ = (bytes_ + kHuge - 1) / kHuge * kHuge;
    void* at = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    if (large) madvise(at, bytes_, MADV_HUGEPAGE);  // only advice: small pages do as well, if slower
    items_ = static_cast<T*>(at);
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;
  ~LargeArray() { munmap(items_, bytes_); }
  T& operator[](std::size_t i) { return items_[i]; }

 private:
  static constexpr std::size_t kHuge = 2 << 20;
  std::size_t bytes_;
  T* items_;
};

// How many threads sort `count` labels: one a core, fewer when there are too few labels to
// be worth a thread each. The cores are those this process may run on (taskset), not all.
unsigned ThreadsFor(std::size_t count, unsigned threads) {
  if (threads) return threads;
  constexpr std::size_t kPerThread = 16 * 1024;  // six threads for 100,000 labels
  return static_cast<unsigned>(
      std::clamp<std::size_t>(UsableCores(), 1, std::max<std::size_t>(1, count / kPerThread)));
}

}  // namespace

void SortedIndex::Rebuild(unsigned threads) {
  const std::size_t count = table_.Count();
  order_.clear();
  if (count == 0) return order_.shrink_to_fit();
  order_.reserve(count);
  const std::size_t base = WeightBase(ActiveCollation()), buckets = base * base;
  LargeArray<SortEntry> entries(count);
  // A bucket's entries are sorted by their held keys, then by ordinal, without reading a label.
  // A run of equal held keys is then put in order by its labels, unless they are all the same
  // label, as in most runs (the same name many times over, already in the order of ordinals).
  auto sortBucket = [](SortEntry* first, SortEntry* last) {
    std::sort(first, last, ByKey);
    for (SortEntry* run = first; run != last;) {
      SortEntry* end = run + 1;
      while (end != last && std::equal(run->key, run->key + kHeldWords, end->key)) ++end;
      bool same = true;
      for (SortEntry* e = run + 1; e != end && same; ++e) {
        if (last - e > 8) __builtin_prefetch(e[8].text);
        same = e->Text() == run->Text();
      }
      if (!same) std::sort(run, end, ByLabel);
      run = end;
    }
  };

  const unsigned parts = ThreadsFor(count, threads);
  // Each part's count of its labels in every bucket, then where it puts the next of them.
  LargeArray<std::uint32_t> counts(parts * buckets);
  std::vector<std::uint32_t> totals(buckets);
  std::vector<std::size_t> start;  // of each nonempty bucket, and the end of the last
  std::vector<std::uint32_t> largestFirst;  // the nonempty buckets, the largest first
  start.reserve(buckets + 1);
  largestFirst.reserve(buckets);
  auto plan = [&] {
    for (unsigned t = 0; t < parts; ++t)
      for (std::size_t b = 0; b < buckets; ++b) totals[b] += counts[t * buckets + b];
    std::size_t at = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      if (!totals[b]) continue;
      start.push_back(at);
      for (unsigned t = 0; t < parts; ++t)
        at += std::exchange(counts[t * buckets + b], static_cast<std::uint32_t>(at));
    }
    start.push_back(at);
    for (std::uint32_t i = 0; i + 1 < start.size(); ++i) largestFirst.push_back(i);
    std::sort(largestFirst.begin(), largestFirst.end(), [&](std::uint32_t a, std::uint32_t b) {
      return start[a + 1] - start[a] > start[b + 1] - start[b];
    });
  };
  auto partOf = [&](std::size_t t) { return std::pair(count * t / parts, count * (t + 1) / parts); };

  OnCores(parts, [&](std::size_t t) {
    std::uint32_t* mine = &counts[t * buckets];
    std::fill(mine, mine + buckets, 0);
    const auto [begin, end] = partOf(t);
    for (std::size_t i = begin; i < end; ++i) ++mine[BucketOf(table_.Label(i + 1), base)];
  }, parts);
  plan();
  // The list's memory is new, and so zeroed page by page: a good part of the work, done as
  // one more piece beside the filling of the entries.
  OnCores(parts + 1, [&](std::size_t piece) {
    if (piece == 0) return order_.resize(count);
    const std::size_t t = piece - 1;
    std::uint32_t* mine = &counts[t * buckets];
    const auto [begin, end] = partOf(t);
    for (std::size_t i = begin; i < end; ++i) {
      std::uint32_t bucket;
      const SortEntry e = EntryOf(table_.Label(i + 1), static_cast<std::uint32_t>(i + 1), base, bucket);
      entries[mine[bucket]++] = e;
    }
  }, parts + 1);
  OnCores(largestFirst.size(), [&](std::size_t j) {
    const std::size_t from = start[largestFirst[j]], to = start[largestFirst[j] + 1];
    sortBucket(&entries[from], &entries[to]);
    for (std::size_t i = from; i < to; ++i) order_[i] = entries[i].ordinal;
  }, parts);
}

}  // namespace tolvane
