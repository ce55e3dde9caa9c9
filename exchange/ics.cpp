#include "exchange/ics.h"

#include <cstdio>

#include "exchange/birthdays.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// The year a birthday without one starts in: a leap year, so that 29 February is a day of it.
constexpr int kNoYear = 1604;

}  // namespace

std::string IcsHead() {
  std::string out;
  AppendFoldedLine(out, "BEGIN:VCALENDAR");
  AppendFoldedLine(out, "VERSION:2.0");
  AppendFoldedLine(out, "PRODID:-//Tolvane//Birthdays//EN");
  AppendFoldedLine(out, "CALSCALE:GREGORIAN");
  AppendFoldedLine(out, "X-WR-CALNAME:Birthdays");
  return out;
}

std::string IcsTail() {
  std::string out;
  AppendFoldedLine(out, "END:VCALENDAR");
  return out;
}

std::string IcsBirthdayEvent(const Record& record, DateOrder order, std::string_view stamp) {
  if (record.kind != RecordKind::Person) return {};
  const std::optional<BirthDate> birth = ReadBirthDate(record.fields[FieldIndex(record.kind, "dob1")], order);
  if (!birth) return {};
  char start[16];
  std::snprintf(start, sizeof start, "%04d%02u%02u", birth->year.value_or(kNoYear), birth->month, birth->day);
  const bool leapDay = birth->month == 2 && birth->day == 29;
  std::string out;
  AppendFoldedLine(out, "BEGIN:VEVENT");
  AppendFoldedLine(out, "UID:" + RecordUid(record));
  AppendFoldedLine(out, "DTSTAMP:" + std::string(stamp));
  AppendFoldedLine(out, "DTSTART;VALUE=DATE:" + std::string(start));
  AppendFoldedLine(out, leapDay ? "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "RRULE:FREQ=YEARLY");
  AppendFoldedLine(out, "SUMMARY:" + EscapeText("Birthday of " + MakeLabel(record)));
  AppendFoldedLine(out, "TRANSP:TRANSPARENT");
  AppendFoldedLine(out, "END:VEVENT");
  return out;
}

std::string IcsStamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[20];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace tolvane
