#include "exchange/dates.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace tolvane {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> Number(std::string_view s, std::size_t most) {
  if (!AllDigits(s) || s.size() > most) return std::nullopt;
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The days of `month`; without a year, February may have its 29th.
int DaysIn(int month, std::optional<int> year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && (!year || IsLeap(*year))) return 29;
  return kDays[month - 1];
}

std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// YYYY-MM-DD, or --MM-DD for an empty `year`; nothing for a day that is no date.
std::optional<std::string> DateText(std::string_view year, std::string_view month, std::string_view day) {
  const std::optional<int> y = Number(year, 4), m = Number(month, 2), d = Number(day, 2);
  if ((!year.empty() && (!y || year.size() != 4)) || !m || !d || *m < 1 || *m > 12 || *d < 1 ||
      *d > DaysIn(*m, y))
    return std::nullopt;
  return (year.empty() ? std::string("-") : std::string(year)) + "-" + TwoDigits(*m) + "-" + TwoDigits(*d);
}

}  // namespace

std::string NormalizedDate(std::string_view text) {
  std::optional<std::string> date;
  if (text.starts_with("--")) {
    const std::string_view rest = text.substr(2);
    const std::size_t dash = rest.find('-');
    if (dash != std::string_view::npos) date = DateText({}, rest.substr(0, dash), rest.substr(dash + 1));
    else if (rest.size() == 4) date = DateText({}, rest.substr(0, 2), rest.substr(2));
  } else if (text.size() > 4 && text[4] == '-') {
    const std::size_t second = text.find('-', 5);
    if (second != std::string_view::npos)
      date = DateText(text.substr(0, 4), text.substr(5, second - 5), text.substr(second + 1));
  }
  return date ? *date : std::string(text);
}

std::string DateOfParts(std::string_view year, std::string_view month, std::string_view day) {
  if (std::optional<std::string> date = DateText(year, month, day)) return *date;
  std::string text = year.empty() ? "-" : std::string(year);
  if (!month.empty() || !day.empty()) text.append("-").append(month).append("-").append(day);
  return text;
}

std::string LocalNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace tolvane
