#pragma once
// Display labels: the text of a record in the index list.

#include <string>
#include <string_view>

#include "contacts/record_head.h"
#include "contacts/record_kind.h"

namespace tolvane {

// A Person's label from its last name, first name and first nick name: "Smith, John  (Jo)",
// leaving out what is empty. A Company's or Site's label is its name, unchanged. Nothing is
// trimmed or changed in case; a part of blanks counts as set.
std::string MakeLabel(RecordKind kind, std::string_view first, std::string_view second = {},
                      std::string_view third = {});
// The longest label there is: three parts of kLabelPartLimit and what joins them.
inline constexpr std::size_t kLabelLimit = 3 * kLabelPartLimit + 6;
// MakeLabel written to `out`, which has room for kLabelLimit bytes; its length. For the load,
// which keeps labels in blocks of its own.
std::size_t WriteLabel(RecordKind kind, std::string_view first, std::string_view second,
                       std::string_view third, char* out);
// The label of a record from its field values (in file order).
std::string MakeLabel(const Record& record);
// The label of a record as a reader of the file finds it; empty for an unknown kind digit.
std::string LabelOf(const RecordHead& head);

}  // namespace tolvane
