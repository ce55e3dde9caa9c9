#pragma once
// The label table: the display label of every record at the record's ordinal (1-based), and
// LabelCount, the number of records. It grows with the file; there is no fixed capacity.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class LabelTable {
 public:
  std::size_t Count() const { return labels_.size(); }  // LabelCount
  // Entry k; every entry above LabelCount is empty.
  std::string_view Label(std::size_t k) const {
    return k >= 1 && k <= labels_.size() ? std::string_view(labels_[k - 1]) : std::string_view();
  }
  // The first ordinal, in file order, whose label has exactly the bytes of `text`; 0 if none.
  std::size_t FindOrdinal(std::string_view text) const;

  void Append(std::string label) { labels_.push_back(std::move(label)); }
  // Entries above k move down by one and LabelCount decreases by one.
  void Remove(std::size_t k) { labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(k - 1)); }
  void Replace(std::size_t k, std::string label) { labels_[k - 1] = std::move(label); }
  void Clear() { labels_.clear(); }

 private:
  std::vector<std::string> labels_;
};

}  // namespace tolvane
