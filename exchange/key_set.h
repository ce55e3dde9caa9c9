#pragma once
// A set of texts that others own, for import's test of duplicates: each text comes with its
// hash, worked out beforehand on the core that made the text, and the set keeps the two side
// by side in one array, so that a look-up touches one place of memory and the text itself only
// where the hashes are equal. Two texts are the same only when their bytes are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tolvane {

inline std::uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

class KeySet {
 public:
  // Room for `count` texts before the array grows.
  void Reserve(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    if (size > slots_.size()) Rehash(size);
  }

  bool Contains(std::string_view key, std::uint64_t hash) const {
    if (slots_.empty()) return false;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.used) return false;
      if (s.hash == hash && s.key == key) return true;
    }
  }

  // Asks memory for the place where `hash` is looked up, ahead of the look-up.
  void Prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
  }

  // Adds `key`, which must outlive the set, unless it is there already.
  void Insert(std::string_view key, std::uint64_t hash) {
    if (2 * (count_ + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{hash, key, true};
        ++count_;
        return;
      }
      if (s.hash == hash && s.key == key) return;
    }
  }

  std::size_t size() const { return count_; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::string_view key;
    bool used = false;
  };

  void Rehash(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    mask_ = size - 1;
    count_ = 0;
    for (const Slot& s : old)
      if (s.used) Insert(s.key, s.hash);
  }

  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace tolvane
