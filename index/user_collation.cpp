#include "index/user_collation.h"

#include <cstdlib>
#include <exception>

#include "index/collation_from_icu.h"
#include "index/collation_table.h"

namespace tolvane {

std::string CollationLocaleName(const char* lcAll, const char* lcCollate, const char* lang) {
  for (const char* value : {lcAll, lcCollate, lang})
    if (value && *value) return value;
  return "";
}

std::string IcuLocaleOf(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return "";
  return std::string(name);
}

void UseCollationOf(std::string_view locale) {
  const std::string icu = IcuLocaleOf(locale);
  if (icu.empty()) return UseCollation(kCollationTable);
  static CollationTable table;  // in use until the program ends
  try {
    table = CollationFromIcu({.locale = icu, .numbers = true}).table;
  } catch (const std::exception&) {  // an order the table cannot hold: the root's is near it
    return UseCollation(kCollationTable);
  }
  UseCollation(table);
}

void UseUserCollation() {
  UseCollationOf(CollationLocaleName(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG")));
}

}  // namespace tolvane
