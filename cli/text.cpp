#include "cli/text.h"

#include <algorithm>

#include "exchange/cp1252.h"
#include "index/collation.h"

namespace tolvane {
namespace {

bool HoldsNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (CompareNoCase(text.substr(i, needle.size()), needle) == 0) return true;
  return false;
}

}  // namespace

std::string OutputText(std::string_view bytes) {
  std::string text = Cp1252ToUtf8(bytes);
  std::replace_if(
      text.begin(), text.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }, ' ');
  return text;
}

std::optional<std::string> SearchBytes(std::string_view text) { return Utf8ToCp1252(text); }

bool RecordHolds(const Record& record, std::string_view needle) {
  return HoldsNoCase(record.notes, needle) ||
         std::any_of(record.fields.begin(), record.fields.end(),
                     [&](const std::string& field) { return HoldsNoCase(field, needle); });
}

std::string_view FieldValue(const Record& record, std::string_view name) {
  const std::size_t i = FieldIndex(record.kind, name);
  return i < record.fields.size() ? std::string_view(record.fields[i]) : std::string_view();
}

}  // namespace tolvane
