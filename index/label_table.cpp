#include "index/label_table.h"

namespace tolvane {

std::size_t LabelTable::FindOrdinal(std::string_view text) const {
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (labels_[i] == text) return i + 1;
  return 0;
}

}  // namespace tolvane
