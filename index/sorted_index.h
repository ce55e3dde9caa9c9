#pragma once
// The index list as a model: every label of the table once, in the order of CompareCollated
// (letters, then accents, then case). Texts that compare equal stand side by side; among them
// the order is by exact bytes, then by ordinal, so the order is always the same for the same
// table. The list holds
// ordinals into the table rather than copies of the labels.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "index/label_table.h"

namespace tolvane {

// Whether the entry of record `ka`, labelled `a`, stands before that of record `kb` in the list.
bool BeforeInList(std::string_view a, std::size_t ka, std::string_view b, std::size_t kb);

class SortedIndex {
 public:
  explicit SortedIndex(const LabelTable& table) : table_(table) {}

  std::size_t Count() const { return order_.size(); }
  std::string_view Text(std::size_t pos) const { return table_.Label(order_[pos]); }
  std::size_t OrdinalAt(std::size_t pos) const { return order_[pos]; }
  // The position of the entry of record k, or Count() when there is none.
  std::size_t PositionOf(std::size_t k) const;
  // The first position whose text starts with `prefix` in its letters, whatever their case
  // and accents ("e" finds "Émile"), or Count().
  std::size_t FirstWithPrefix(std::string_view prefix) const;
  // Where the entry of record k, with the table's label, goes.
  std::size_t PlaceFor(std::size_t k) const;

  std::size_t Insert(std::size_t k);  // returns the new entry's position
  void RemoveAt(std::size_t pos) { order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(pos)); }
  // Record k has left the table: the entries of the records after it follow their ordinals.
  void RecordRemoved(std::size_t k);
  // Every record of the table, sorted at once, on `threads` threads (0: one a core, fewer for
  // a small table). The order is the same on any number of them.
  void Rebuild(unsigned threads = 0);

 private:
  bool Before(std::uint32_t a, std::uint32_t b) const;
  const LabelTable& table_;
  std::vector<std::uint32_t> order_;
};

}  // namespace tolvane
