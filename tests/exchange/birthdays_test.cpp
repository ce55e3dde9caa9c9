// Dates of birth read as dates (ISO forms and the locale's numeric order), the birthdays of a
// window of days with a fixed today, and their iCalendar events.

#include "exchange/birthdays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "exchange/ics.h"
#include "exchange/vcard_mapping.h"

namespace tolvane {
namespace {

using std::chrono::year_month_day;
using ::testing::HasSubstr;
using ::testing::Not;

year_month_day Day(int y, unsigned m, unsigned d) {
  return {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

struct OrderCase {
  const char* locale;
  DateOrder order;
};

const OrderCase kOrders[] = {
    {"de_DE.UTF-8", DateOrder::DayMonthYear}, {"de_DE", DateOrder::DayMonthYear},
    {"en_GB.UTF-8", DateOrder::DayMonthYear}, {"en_US.UTF-8", DateOrder::MonthDayYear},
    {"en_US", DateOrder::MonthDayYear},       {"sv_SE.UTF-8", DateOrder::YearMonthDay},
    {"fr_FR@euro", DateOrder::DayMonthYear},  {"C", DateOrder::IsoOnly},
    {"C.UTF-8", DateOrder::IsoOnly},          {"POSIX", DateOrder::IsoOnly},
    {"", DateOrder::IsoOnly},
};

TEST(DateOrderOf, FollowsTheLocalesShortDatePattern) {
  for (const OrderCase& c : kOrders) EXPECT_EQ(DateOrderOf(c.locale), c.order) << c.locale;
}

constexpr auto kIso = DateOrder::IsoOnly, kDmy = DateOrder::DayMonthYear, kMdy = DateOrder::MonthDayYear,
               kYmd = DateOrder::YearMonthDay;

struct DateCase {
  const char* text;
  DateOrder order;
  const char* date;  // as YYYY-MM-DD, or --MM-DD without a year
};

// The ISO forms in every locale, then the locale's numeric order.
const DateCase kDates[] = {
    {"1990-07-04", kIso, "1990-07-04"}, {"1990-7-4", kIso, "1990-07-04"}, {"19900704", kIso, "1990-07-04"},
    {"--07-04", kIso, "--07-04"}, {"--0704", kIso, "--07-04"}, {"1990-07-04", kDmy, "1990-07-04"},
    {"19900704", kMdy, "1990-07-04"}, {"--0229", kIso, "--02-29"}, {"2000-02-29", kIso, "2000-02-29"},
    {"4.7.1990", kDmy, "1990-07-04"}, {"04.07.1990", kDmy, "1990-07-04"}, {"04/07/1990", kDmy, "1990-07-04"},
    {"7/4/1990", kMdy, "1990-07-04"}, {"07/04/1990", kMdy, "1990-07-04"}, {"1990/7/4", kYmd, "1990-07-04"},
    {"29.2.2000", kDmy, "2000-02-29"}, {"12/31/1999", kMdy, "1999-12-31"},
};

// Not dates: another locale's order, the numeric forms for C's and POSIX's users, two-digit
// years, days that no calendar has, and text around a date.
const std::pair<const char*, DateOrder> kNotDates[] = {
    {"4.7.1990", kIso}, {"7/4/1990", kIso}, {"31/12/1999", kMdy}, {"12/31/1999", kDmy}, {"4.7.90", kDmy},
    {"4.7/1990", kDmy}, {"29.2.1900", kDmy}, {"1990-02-30", kIso}, {"19901304", kIso}, {"--1304", kIso},
    {"sometime in May", kDmy}, {"", kDmy}, {"1990-07-04x", kIso}, {" 1990-07-04", kIso}, {"4.7.1990.", kDmy},
    {"004.7.1990", kDmy}, {"+4.7.1990", kDmy}, {"--0230", kIso},
};

std::string DateText(const BirthDate& date) {
  char text[16];
  if (date.year) std::snprintf(text, sizeof text, "%04d-%02u-%02u", *date.year, date.month, date.day);
  else std::snprintf(text, sizeof text, "--%02u-%02u", date.month, date.day);
  return text;
}

TEST(ReadBirthDate, TableOfForms) {
  for (const DateCase& c : kDates) {
    const std::optional<BirthDate> date = ReadBirthDate(c.text, c.order);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(DateText(*date), c.date) << c.text;
  }
  for (const auto& [text, order] : kNotDates) EXPECT_FALSE(ReadBirthDate(text, order)) << text;
}

TEST(BirthdayIn, LeapDayFallsOnTheLastOfFebruary) {
  const BirthDate leap{2000, 2, 29};
  EXPECT_EQ(BirthdayIn(leap, 2027), Day(2027, 2, 28));
  EXPECT_EQ(BirthdayIn(leap, 2028), Day(2028, 2, 29));
  EXPECT_EQ(BirthdayIn(leap, 2100), Day(2100, 2, 28));
  EXPECT_EQ(BirthdayIn(BirthDate{std::nullopt, 2, 29}, 2027), Day(2027, 2, 28));
  EXPECT_EQ(BirthdayIn(BirthDate{1990, 7, 4}, 2027), Day(2027, 7, 4));
}

struct WindowCase {
  const char* name;
  year_month_day today;
  int days;
  std::vector<std::string> expected;  // "YYYY-MM-DD entry age"
};

// The book of every window: its entries in the list's order.
const std::vector<std::optional<BirthDate>> kBook = {
    BirthDate{1990, 1, 5},             // 0
    std::nullopt,                      // 1: no date of birth
    BirthDate{2000, 2, 29},            // 2
    BirthDate{std::nullopt, 1, 2},     // 3
    BirthDate{1980, 12, 31},           // 4
    BirthDate{1975, 12, 20},           // 5
    BirthDate{1985, 1, 5},             // 6: the same day as 0
    BirthDate{2030, 1, 1},             // 7: born after the window
    BirthDate{std::nullopt, 2, 29},    // 8
};

std::vector<std::string> Lines(const std::vector<UpcomingBirthday>& found) {
  std::vector<std::string> lines;
  for (const UpcomingBirthday& b : found)
    lines.push_back(IsoDay(b.day) + " " + std::to_string(b.entry) + " " + (b.age ? std::to_string(*b.age) : "-"));
  return lines;
}

TEST(BirthdaysWithin, TableOfWindows) {
  const WindowCase cases[] = {
      {"across the year's end, today first", Day(2026, 12, 20), 30,
       {"2026-12-20 5 51", "2026-12-31 4 46", "2027-01-01 7 -", "2027-01-02 3 -", "2027-01-05 0 37",
        "2027-01-05 6 42"}},
      {"today only", Day(2026, 12, 20), 1, {"2026-12-20 5 51"}},
      {"the window's last day counts, the next does not", Day(2026, 12, 7), 25, {"2026-12-20 5 51", "2026-12-31 4 46"}},
      {"yesterday is next year's", Day(2026, 12, 21), 11, {"2026-12-31 4 46"}},
      {"a leap day in a year without one", Day(2027, 2, 27), 3, {"2027-02-28 2 27", "2027-02-28 8 -"}},
      {"a leap day in a leap year", Day(2028, 2, 28), 2, {"2028-02-29 2 28", "2028-02-29 8 -"}},
      {"no leap day on the 28th of a leap year", Day(2028, 2, 27), 2, {}},
      {"born on the day: age 0", Day(2030, 1, 1), 1, {"2030-01-01 7 0"}},
      {"a year and a day meets a birthday twice", Day(2027, 1, 5), 366,
       {"2027-01-05 0 37", "2027-01-05 6 42", "2027-02-28 2 27", "2027-02-28 8 -", "2027-12-20 5 52",
        "2027-12-31 4 47", "2028-01-01 7 -", "2028-01-02 3 -", "2028-01-05 0 38", "2028-01-05 6 43"}},
  };
  for (const WindowCase& c : cases) EXPECT_EQ(Lines(BirthdaysWithin(kBook, c.today, c.days)), c.expected) << c.name;
}

Record Person(const std::string& last, const std::string& first, const std::string& dob) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), ""};
  r.fields[FieldIndex(RecordKind::Person, "lastname1")] = last;
  r.fields[FieldIndex(RecordKind::Person, "firstname1")] = first;
  r.fields[FieldIndex(RecordKind::Person, "dob1")] = dob;
  return r;
}

constexpr char kStamp[] = "20270101T120000Z";

TEST(IcsBirthdayEvent, AYearlyAllDayEventWithTheRecordsUid) {
  const Record r = Person("Lindqvist", "Maren", "13.7.1990");
  EXPECT_EQ(IcsBirthdayEvent(r, kDmy, kStamp),
            "BEGIN:VEVENT\r\nUID:" + RecordUid(r) +
                "\r\nDTSTAMP:20270101T120000Z\r\nDTSTART;VALUE=DATE:19900713\r\nRRULE:FREQ=YEARLY\r\n"
                "SUMMARY:Birthday of Lindqvist\\, Maren\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n");
  // Read in another order, the same text is no date and gives no event.
  EXPECT_EQ(IcsBirthdayEvent(r, kMdy, kStamp), "");
  EXPECT_EQ(IcsBirthdayEvent(Person("Odd", "", "May"), kDmy, kStamp), "");
  Record company{RecordKind::Company, std::vector<std::string>(Kind(RecordKind::Company).fields.size()), ""};
  company.fields[0] = "1990-07-04";
  EXPECT_EQ(IcsBirthdayEvent(company, kIso, kStamp), "");
}

TEST(IcsBirthdayEvent, NoYearAndLeapDays) {
  const std::string yearless = IcsBirthdayEvent(Person("N", "", "--0102"), kIso, kStamp);
  EXPECT_THAT(yearless, HasSubstr("\r\nDTSTART;VALUE=DATE:16040102\r\nRRULE:FREQ=YEARLY\r\n"));
  const std::string leap = IcsBirthdayEvent(Person("L", "", "2000-02-29"), kIso, kStamp);
  EXPECT_THAT(leap, HasSubstr("\r\nDTSTART;VALUE=DATE:20000229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"));
  const std::string yearlessLeap = IcsBirthdayEvent(Person("L", "", "--02-29"), kIso, kStamp);
  EXPECT_THAT(yearlessLeap, HasSubstr("\r\nDTSTART;VALUE=DATE:16040229\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"));
  EXPECT_THAT(IcsBirthdayEvent(Person("D", "", "1990-12-31"), kIso, kStamp), Not(HasSubstr("BYMONTH")));
}

TEST(IcsBirthdayEvent, LongSummaryFoldsAt75OctetsBetweenCharacters) {
  std::string last;
  for (int i = 0; i < 40; ++i) last += "\xc3\xb6";  // "ö", two octets
  const std::string event = IcsBirthdayEvent(Person(last + ";x", "A,b\\c", "1990-07-04"), kIso, kStamp);
  std::string unfolded;
  for (std::size_t at = 0; at < event.size();) {
    const std::size_t end = event.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = event.substr(at, end - at);
    EXPECT_LE(line.size(), 75u) << line;
    // No line begins inside a character: a fold falls before a lead byte.
    if (line.starts_with(" ")) EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
    unfolded += line.starts_with(" ") ? line.substr(1) : "\n" + line;
    at = end + 2;
  }
  EXPECT_THAT(unfolded, HasSubstr("\nSUMMARY:Birthday of " + last + "\\;x\\, A\\,b\\\\c\n"));
}

TEST(IcsHead, CalendarWithVersionAndProdid) {
  EXPECT_EQ(IcsHead(), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tolvane//Birthdays//EN\r\nCALSCALE:GREGORIAN\r\n"
                       "X-WR-CALNAME:Birthdays\r\n");
  EXPECT_EQ(IcsTail(), "END:VCALENDAR\r\n");
  EXPECT_EQ(IcsStamp(0), "19700101T000000Z");
  EXPECT_EQ(IcsStamp(1798761599), "20261231T235959Z");
}

}  // namespace
}  // namespace tolvane
