#pragma once
// The label table: the display label of every record at the record's ordinal (1-based), and
// LabelCount, the number of records. It grows with the file; there is no fixed capacity.
//
// A million labels must not cost a million allocations: their bytes live in a few large
// blocks, and the table keeps one small entry per label that points into them.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tolvane {

// Bytes in blocks that never move, so that a view into them stays valid as more are added.
class LabelArena {
 public:
  explicit LabelArena(std::size_t blockBytes = 64 * 1024) : blockBytes_(blockBytes) {}

  // Room for `n` bytes at the end of the last block, of which Commit then keeps the first.
  char* Room(std::size_t n);
  void Commit(std::size_t n) { blocks_.back().used += n; }
  std::string_view Store(std::string_view text);
  // Calls `visit` with the bytes of each block, in the order they were filled.
  template <typename Visit>
  void ForEachBlock(Visit visit) const {
    for (const Block& b : blocks_) visit(std::string_view(b.bytes.get(), b.used));
  }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, used = 0;
  };
  std::vector<Block> blocks_;
  std::size_t blockBytes_;
};

class LabelTable {
 public:
  LabelTable() = default;
  LabelTable(const LabelTable&) = delete;  // the entries point into this table's own blocks
  LabelTable& operator=(const LabelTable&) = delete;

  std::size_t Count() const { return labels_.size(); }  // LabelCount
  // Entry k; every entry above LabelCount is empty.
  std::string_view Label(std::size_t k) const {
    if (k < 1 || k > labels_.size()) return {};
    const Entry& e = labels_[k - 1];
    return {e.data, e.size};
  }
  // The first ordinal, in file order, whose label has exactly the bytes of `text`; 0 if none.
  std::size_t FindOrdinal(std::string_view text) const;

  void Append(std::string_view label) { labels_.push_back(Entry::Of(edits_.Store(label))); }
  // Entries above k move down by one and LabelCount decreases by one.
  void Remove(std::size_t k) { labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(k - 1)); }
  void Replace(std::size_t k, std::string_view label) { labels_[k - 1] = Entry::Of(edits_.Store(label)); }
  void Clear();

  // For the start-up load, which fills the table from several threads at once: Extend adds `n`
  // entries and gives the index (0-based) of the first; each is then set once by Place, whose
  // calls for different entries may run at the same time; Keep takes the blocks that hold the
  // placed labels' bytes.
  std::size_t Extend(std::size_t n);
  void Place(std::size_t i, std::string_view label) { labels_[i] = Entry::Of(label); }
  void Keep(LabelArena arena) { loaded_.push_back(std::move(arena)); }

 private:
  // Trivial, so that Extend can leave the new entries for Place to write, page by page on the
  // threads that fill them, rather than zeroing them all on one.
  struct Entry {
    const char* data;
    std::size_t size;
    static Entry Of(std::string_view text) { return {text.data(), text.size()}; }
  };
  template <typename T>
  struct Unset : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = Unset<U>;
    };
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
      if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(at)) U;
      else ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  std::vector<Entry, Unset<Entry>> labels_;
  std::vector<LabelArena> loaded_;
  LabelArena edits_;
};

}  // namespace tolvane
