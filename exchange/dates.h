#pragma once
// Dates of birth as other programs write them, made the one form our files and vCards use:
// YYYY-MM-DD, or --MM-DD for a day without a year. Anything else is text the user typed and
// stays as it is; so does a date that no calendar has (month 13, 30 February).

#include <string>
#include <string_view>

namespace tolvane {

// "1990-7-4" → "1990-07-04"; "--0704", "--7-4" → "--07-04"; "July 4th", "1990-13-01" unchanged.
std::string NormalizedDate(std::string_view text);

// A date from separate year, month and day values (Thunderbird's Birth Year/Month/Day): the
// whole date, or --MM-DD without a year; any other mix of them as "year-month-day" text.
std::string DateOfParts(std::string_view year, std::string_view month, std::string_view day);

// The local time now, written as strftime writes `format` ("%Y-%m-%d").
std::string LocalNow(const char* format);

}  // namespace tolvane
