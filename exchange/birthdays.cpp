#include "exchange/birthdays.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "exchange/dates.h"

namespace tolvane {
namespace {

using std::chrono::year_month_day;

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The date of NormalizedDate's one form, YYYY-MM-DD or --MM-DD; nothing for other text and for a
// day that no calendar has, which NormalizedDate leaves as it was.
std::optional<BirthDate> OfNormalForm(std::string_view text) {
  const std::string date = NormalizedDate(text);
  const std::string_view d = date;
  const bool yearless = d.size() == 7 && d.starts_with("--");
  const bool whole = d.size() == 10 && AllDigits(d.substr(0, 4)) && d[4] == '-';
  if (!(yearless || whole) || d[d.size() - 6] != '-' || d[d.size() - 3] != '-' ||
      !AllDigits(d.substr(d.size() - 5, 2)) || !AllDigits(d.substr(d.size() - 2)))
    return std::nullopt;
  BirthDate birth;
  if (whole) birth.year = Number(d.substr(0, 4));
  birth.month = static_cast<unsigned>(Number(d.substr(d.size() - 5, 2)));
  birth.day = static_cast<unsigned>(Number(d.substr(d.size() - 2)));
  // Without a year, 29 February is a day of a leap year such as 2000.
  const year_month_day day{std::chrono::year(birth.year.value_or(2000)), std::chrono::month(birth.month),
                           std::chrono::day(birth.day)};
  if (!day.ok()) return std::nullopt;
  return birth;
}

// A numeric date of three parts in the locale's order, the year of four digits.
std::optional<BirthDate> OfLocaleForm(std::string_view text, DateOrder order) {
  const std::size_t first = text.find_first_of("./-");
  if (first == std::string_view::npos) return std::nullopt;
  const char separator = text[first];
  const std::size_t second = text.find(separator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::array<std::string_view, 3> parts = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                                 text.substr(second + 1)};
  std::string_view year, month, day;
  switch (order) {
    case DateOrder::DayMonthYear: day = parts[0], month = parts[1], year = parts[2]; break;
    case DateOrder::MonthDayYear: month = parts[0], day = parts[1], year = parts[2]; break;
    case DateOrder::YearMonthDay: year = parts[0], month = parts[1], day = parts[2]; break;
    case DateOrder::IsoOnly: return std::nullopt;
  }
  if (year.size() != 4 || !AllDigits(year) || !AllDigits(month) || !AllDigits(day) || month.size() > 2 ||
      day.size() > 2)
    return std::nullopt;
  return OfNormalForm(std::string(year) + "-" + std::string(month) + "-" + std::string(day));
}

}  // namespace

std::optional<BirthDate> ReadBirthDate(std::string_view text, DateOrder order) {
  if (text.size() == 8 && AllDigits(text))  // YYYYMMDD
    return OfNormalForm(std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) + "-" +
                        std::string(text.substr(6)));
  // NormalizedDate also takes one-digit months and days ("1990-7-4", "--7-4").
  if (std::optional<BirthDate> iso = OfNormalForm(text)) return iso;
  return OfLocaleForm(text, order);
}

year_month_day BirthdayIn(const BirthDate& date, int year) {
  const year_month_day day{std::chrono::year(year), std::chrono::month(date.month), std::chrono::day(date.day)};
  if (day.ok()) return day;
  return {std::chrono::year(year), std::chrono::February, std::chrono::day(28)};
}

std::vector<UpcomingBirthday> BirthdaysWithin(std::span<const std::optional<BirthDate>> dates,
                                              year_month_day today, int days) {
  const std::chrono::sys_days first{today};
  const std::chrono::sys_days last = first + std::chrono::days(days - 1);
  const int lastYear = static_cast<int>(year_month_day{last}.year());
  std::vector<UpcomingBirthday> found;
  for (std::size_t entry = 0; entry < dates.size(); ++entry) {
    if (!dates[entry]) continue;
    const BirthDate& birth = *dates[entry];
    for (int year = static_cast<int>(today.year()); year <= lastYear && days > 0; ++year) {
      const year_month_day day = BirthdayIn(birth, year);
      const std::chrono::sys_days at{day};
      if (at < first || at > last) continue;
      std::optional<int> age;
      if (birth.year && *birth.year <= year) age = year - *birth.year;
      found.push_back({day, entry, age});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const UpcomingBirthday& a, const UpcomingBirthday& b) { return a.day < b.day; });
  return found;
}

std::string IsoDay(year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

}  // namespace tolvane
