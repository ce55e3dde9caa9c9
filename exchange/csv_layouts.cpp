#include "exchange/csv_layouts.h"

#include <vector>

#include "exchange/csv.h"
#include "exchange/csv_text_mark.h"
#include "exchange/vcard_mapping.h"

namespace tolvane {

std::string CsvLayoutHeader(const CardLayout& layout) {
  std::vector<std::string> names;
  for (const CardColumn& column : layout.columns) names.push_back(column.header);
  return (layout.byteOrderMark ? "\xEF\xBB\xBF" : "") + CsvRow(names);
}

std::string CsvLayoutRow(const CardLayout& layout, const Record& record) {
  // Version 4.0 says a date of birth that is no date in BDAY too, where the columns find it.
  VCard card = CardOfRecord(record, VCardVersion::V4, MadeUid::Leave);
  if (record.kind == RecordKind::Site)
    if (const VProperty* name = card.Find("FN")) card.properties.push_back({"", "ORG", {}, name->value});
  std::vector<std::string> row = RowOfCard(layout, card);
  for (std::string& value : row) value = MarkedAsText(value);
  return CsvRow(row);
}

}  // namespace tolvane
