#pragma once
// Birthdays: a Person's date of birth (dob1) read as a date, and the days on which it comes
// round. A date of birth is free text; only the forms below count as dates.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/date_order.h"

namespace tolvane {

struct BirthDate {
  std::optional<int> year;  // none for --MM-DD
  unsigned month = 0, day = 0;
};

// `text` as a date: YYYY-MM-DD, YYYYMMDD, --MM-DD, --MMDD, or a numeric date with a four-digit
// year in the locale's `order` and one separator ('.', '/' or '-'): 4.7.1990, 7/4/1990. Nothing
// for any other text, and for a day that no calendar has (30 February, 29 February 1990).
std::optional<BirthDate> ReadBirthDate(std::string_view text, DateOrder order);

// The day in `year` that is the birthday of someone born on `date`; a 29 February birthday
// falls on 28 February in a year without one.
std::chrono::year_month_day BirthdayIn(const BirthDate& date, int year);

struct UpcomingBirthday {
  std::chrono::year_month_day day;
  std::size_t entry;        // its place in the dates given
  std::optional<int> age;   // the age turned that day, when the year of birth is known
};

// The birthdays of `dates` on the `days` days from `today` on (today counts), in date order;
// those of one day in the order of `dates`. A window longer than a year meets a birthday once
// a year.
std::vector<UpcomingBirthday> BirthdaysWithin(std::span<const std::optional<BirthDate>> dates,
                                              std::chrono::year_month_day today, int days);

// "1990-07-04"
std::string IsoDay(std::chrono::year_month_day day);

}  // namespace tolvane
