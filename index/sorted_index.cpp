#include "index/sorted_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace tolvane {
namespace {

// Each Windows-1252 byte's lower-case form: ASCII letters, the accented capitals, and the
// four capitals of 0x80..0x9F (Š, Œ, Ž, Ÿ).
constexpr std::array<unsigned char, 256> MakeFold() {
  std::array<unsigned char, 256> fold{};
  for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) fold[c] = static_cast<unsigned char>(c + 32);
  fold[0x8A] = 0x9A;
  fold[0x8C] = 0x9C;
  fold[0x8E] = 0x9E;
  fold[0x9F] = 0xFF;
  return fold;
}
constexpr auto kFold = MakeFold();

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n;) {
    // Runs of equal bytes are passed eight at a time; only differing bytes are folded.
    if (n - i >= 8 && std::memcmp(a.data() + i, b.data() + i, 8) == 0) {
      i += 8;
      continue;
    }
    const int x = kFold[static_cast<unsigned char>(a[i])];
    const int y = kFold[static_cast<unsigned char>(b[i])];
    if (x != y) return x - y;
    ++i;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SortedIndex::Before(std::uint32_t a, std::uint32_t b) const {
  const std::string_view x = table_.Label(a), y = table_.Label(b);
  if (x == y) return a < b;  // the same label twice, common among names
  if (const int c = CompareNoCase(x, y)) return c < 0;
  if (const int c = x.compare(y)) return c < 0;
  return a < b;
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
  // Texts that start with the prefix stand together, right after those that sort before it.
  const auto first = std::partition_point(order_.begin(), order_.end(), [&](std::uint32_t k) {
    return CompareNoCase(table_.Label(k).substr(0, prefix.size()), prefix) < 0;
  });
  if (first == order_.end() || CompareNoCase(table_.Label(*first).substr(0, prefix.size()), prefix) != 0)
    return Count();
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

// The first sixteen folded bytes of a text as two numbers, so that most comparisons of a sort
// are comparisons of numbers; texts with the same key are compared whole.
struct SortKey {
  std::uint64_t high = 0, low = 0;
  explicit SortKey(std::string_view text) {
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint64_t byte = i < text.size() ? kFold[static_cast<unsigned char>(text[i])] : 0u;
      (i < 8 ? high : low) = (i < 8 ? high : low) << 8 | byte;
    }
  }
  auto operator<=>(const SortKey&) const = default;
};

}  // namespace

// Sorts `items` by `less`: in parts on several threads, which are then merged, when there are
// enough of them to be worth it. `less` is a strict total order, so the result is the same
// however the work is split.
template <typename T, typename Less>
void SortInParallel(std::vector<T>& items, Less less) {
  constexpr std::size_t kMinPart = 64 * 1024;
  const std::size_t parts =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, items.size() / kMinPart});
  if (parts < 2) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<std::size_t> bounds(parts + 1);
  for (std::size_t i = 0; i <= parts; ++i) bounds[i] = items.size() * i / parts;
  auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(bounds[i]); };
  {
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < parts; ++i)
      workers.emplace_back([&, i] { std::sort(at(i), at(i + 1), less); });
  }
  for (std::size_t width = 1; width < parts; width *= 2) {
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i + width < parts; i += 2 * width) {
      const std::size_t end = std::min(i + 2 * width, parts);
      workers.emplace_back([&, i, width, end] { std::inplace_merge(at(i), at(i + width), at(end), less); });
    }
  }
}

void SortedIndex::Rebuild() {
  struct Entry {
    SortKey key;
    std::uint32_t ordinal;
  };
  std::vector<Entry> entries;
  entries.reserve(table_.Count());
  for (std::uint32_t k = 1; k <= table_.Count(); ++k) entries.push_back({SortKey(table_.Label(k)), k});
  SortInParallel(entries, [this](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : Before(a.ordinal, b.ordinal);
  });
  order_.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order_[i] = entries[i].ordinal;
}

}  // namespace tolvane
