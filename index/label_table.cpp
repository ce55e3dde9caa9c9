#include "index/label_table.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

char* LabelArena::Room(std::size_t n) {
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    const std::size_t size = std::max(blockBytes_, n);
    // Left unset: only the bytes written are ever touched, and so made resident.
    blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
  }
  Block& b = blocks_.back();
  return b.bytes.get() + b.used;
}

std::string_view LabelArena::Store(std::string_view text) {
  char* at = Room(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  Commit(text.size());
  return {at, text.size()};
}

std::size_t LabelTable::FindOrdinal(std::string_view text) const {
  for (std::size_t k = 1; k <= labels_.size(); ++k)
    if (Label(k) == text) return k;
  return 0;
}

void LabelTable::Clear() {
  labels_ = {};
  loaded_.clear();
  edits_ = LabelArena();
}

std::size_t LabelTable::Extend(std::size_t n) {
  const std::size_t first = labels_.size();
  labels_.resize(first + n);
  return first;
}

}  // namespace tolvane
