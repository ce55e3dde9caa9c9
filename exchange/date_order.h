#pragma once
// The order in which the user's language writes a numeric date: 4.7.1990 in German, 7/4/1990 in
// American English, 1990-07-04 in Swedish. Learnt from ICU's short date pattern of the locale.

#include <string>
#include <string_view>

namespace tolvane {

enum class DateOrder { IsoOnly, DayMonthYear, MonthDayYear, YearMonthDay };

// The order of locale `name` as LC_TIME names it ("de_DE.UTF-8", "sv_SE@euro"); IsoOnly for C,
// POSIX and an empty name, whose users get only the ISO forms.
DateOrder DateOrderOf(std::string_view name);

// The locale whose dates the user writes: the first set of LC_ALL, LC_TIME and LANG.
std::string DateLocaleName();

// DateOrderOf(DateLocaleName()), learnt once for the process.
DateOrder UserDateOrder();

}  // namespace tolvane
