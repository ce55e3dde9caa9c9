#pragma once
// Birthdays as an iCalendar file (RFC 5545) that calendars subscribe to or import: one yearly
// all-day event a Person whose date of birth reads as a date, lines ended by CR LF and folded
// at 75 octets.

#include <ctime>
#include <string>
#include <string_view>

#include "contacts/record_kind.h"
#include "exchange/date_order.h"

namespace tolvane {

// BEGIN:VCALENDAR with its VERSION and PRODID.
std::string IcsHead();
// END:VCALENDAR.
std::string IcsTail();

// The event of the birthday of `record` (its text UTF-8), whose date of birth is read in
// `order`; nothing when it reads as no date. Its UID is made of the record (RecordUid), so it
// stays the same while the record does; `stamp` is its DTSTAMP. A birthday without a year
// starts in 1604, a leap year long before anyone's birth (Apple's programs write the same); one
// on 29 February falls on the last day of February each year, the 28th in a year without it.
std::string IcsBirthdayEvent(const Record& record, DateOrder order, std::string_view stamp);

// A DTSTAMP: the UTC time `when` as YYYYMMDDTHHMMSSZ.
std::string IcsStamp(std::time_t when);

}  // namespace tolvane
