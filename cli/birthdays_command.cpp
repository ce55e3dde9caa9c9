// birthdays [--days N]: the birthdays of the next N days, and the dates of birth that are no date.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "exchange/birthdays.h"

namespace tolvane {
namespace {

constexpr int kDefaultDays = 30;
constexpr int kMostDays = 366;

int DaysOf(const Invocation& call) {
  if (std::none_of(call.values.begin(), call.values.end(), [](const auto& v) { return v.first == "--days"; }))
    return kDefaultDays;
  const std::string value = call.Value("--days");
  int days = 0;
  for (const char c : value) {
    if (c < '0' || c > '9' || days > kMostDays) throw UsageError("--days takes a number from 1 to 366");
    days = days * 10 + (c - '0');
  }
  if (days < 1 || days > kMostDays) throw UsageError("--days takes a number from 1 to 366");
  return days;
}

// Today in the local time zone; TOLVANE_TODAY (YYYY-MM-DD) stands for it in the tests.
std::chrono::year_month_day LocalToday() {
  if (const char* fixed = std::getenv("TOLVANE_TODAY"); fixed && *fixed) {
    const std::optional<BirthDate> day = ReadBirthDate(fixed, DateOrder::IsoOnly);
    if (day && day->year)
      return {std::chrono::year(*day->year), std::chrono::month(day->month), std::chrono::day(day->day)};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {std::chrono::year(local.tm_year + 1900), std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace

int RunBirthdays(Invocation& call) {
  const int days = DaysOf(call);
  const DateOrder order = UserDateOrder();
  // By the record's ordinal: its date of birth as a date, or the text that reads as none.
  std::vector<std::optional<BirthDate>> dates(1);
  std::vector<std::string> unread(1);
  ContactIndex index;
  ReadEntries(call.files, index, [&](std::size_t, char, const Record* record) {
    const std::string_view dob = record ? FieldValue(*record, "dob1") : std::string_view();
    dates.push_back(dob.empty() ? std::nullopt : ReadBirthDate(dob, order));
    unread.emplace_back(dob.empty() || dates.back() ? std::string_view() : dob);
  });
  // The entries in the list's order, so that the birthdays of one day are too.
  const SortedIndex& list = index.list();
  std::vector<std::optional<BirthDate>> listed;
  listed.reserve(list.Count());
  for (std::size_t pos = 0; pos < list.Count(); ++pos) listed.push_back(dates[list.OrdinalAt(pos)]);
  for (const UpcomingBirthday& b : BirthdaysWithin(listed, LocalToday(), days))
    call.out.Line(IsoDay(b.day) + "\t" + OutputText(list.Text(b.entry)) + "\t" +
                  (b.age ? std::to_string(*b.age) : std::string()));
  for (std::size_t pos = 0; pos < list.Count(); ++pos)
    if (const std::string& text = unread[list.OrdinalAt(pos)]; !text.empty())
      call.err.Line("not understood: " + OutputText(list.Text(pos)) + ": " + OutputText(text));
  return 0;
}

}  // namespace tolvane
