#include "exchange/date_order.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstdlib>
#include <memory>

namespace tolvane {

DateOrder DateOrderOf(std::string_view name) {
  const std::string_view base = name.substr(0, name.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return DateOrder::IsoOnly;
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(std::string(base).c_str())));
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
  if (!simple) return DateOrder::IsoOnly;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  // The first of 'd', 'M' and 'y' outside quoted text names the order ("dd.MM.yy", "M/d/yy",
  // "y-MM-dd"); ICU's patterns put the year last whenever the day comes first.
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern[i];
    if (c == u'\'') quoted = !quoted;
    else if (quoted) continue;
    else if (c == u'd') return DateOrder::DayMonthYear;
    else if (c == u'M' || c == u'L') return DateOrder::MonthDayYear;
    else if (c == u'y') return DateOrder::YearMonthDay;
  }
  return DateOrder::IsoOnly;
}

std::string DateLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return {};
}

DateOrder UserDateOrder() {
  static const DateOrder order = DateOrderOf(DateLocaleName());
  return order;
}

}  // namespace tolvane
