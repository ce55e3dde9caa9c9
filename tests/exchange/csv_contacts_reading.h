#pragma once
// The contacts a CSV text gives, and a check of a record's fields, for the CSV tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/csv_contacts.h"

namespace tolvane {

struct Item {
  CsvContactReader::Result result;
  ForeignContact contact;
  std::string problem;
};

inline std::vector<Item> ReadContacts(std::string_view text, std::size_t piece = 1 << 16) {
  CsvContactReader reader(MemorySource(text, piece));
  std::vector<Item> items;
  for (;;) {
    Item item;
    item.result = reader.Next(item.contact, item.problem);
    if (item.result == CsvContactReader::Result::End) break;
    items.push_back(std::move(item));
    if (items.size() > 100) break;
  }
  EXPECT_EQ(reader.error(), 0);
  return items;
}

// Every field of the record's kind: the ones named hold their values, the others are empty.
inline void ExpectFields(const Record& record, const std::map<std::string, std::string>& want) {
  const auto& names = Kind(record.kind).fields;
  ASSERT_EQ(record.fields.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto it = want.find(names[i]);
    EXPECT_EQ(record.fields[i], it == want.end() ? "" : it->second) << names[i];
  }
  for (const auto& [name, value] : want)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is no field of the kind";
}

}  // namespace tolvane
