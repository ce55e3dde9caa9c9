// Dates of birth made YYYY-MM-DD or --MM-DD, and everything else left as the user typed it.

#include <gtest/gtest.h>

#include "exchange/dates.h"

namespace tolvane {
namespace {

struct DateCase {
  const char* text;
  const char* normalized;
};

const DateCase kDates[] = {
    {"1990-7-4", "1990-07-04"},     {"1990-07-04", "1990-07-04"}, {"1990-12-31", "1990-12-31"},
    {"2000-2-29", "2000-02-29"},    {"--0704", "--07-04"},        {"--07-04", "--07-04"},
    {"--7-4", "--07-04"},           {"--0229", "--02-29"},        {"0001-1-1", "0001-01-01"},
    // No date: kept as it stands.
    {"1990-13-01", "1990-13-01"},   {"1990-2-30", "1990-2-30"},   {"1900-02-29", "1900-02-29"},
    {"2023-0-10", "2023-0-10"},     {"2023-04-31", "2023-04-31"}, {"1990-7-", "1990-7-"},
    {"1990-07-04T10:00", "1990-07-04T10:00"}, {"1990-007-04", "1990-007-04"},
    {"--1304", "--1304"},           {"--07", "--07"},             {"--0230", "--0230"},
    {"90-7-4", "90-7-4"},           {"19900704", "19900704"},     {"7/4/1990", "7/4/1990"},
    {"July 4th", "July 4th"},       {"", ""},                     {" 1990-7-4", " 1990-7-4"},
};

TEST(NormalizedDate, TableOfCases) {
  for (const DateCase& c : kDates) EXPECT_EQ(NormalizedDate(c.text), c.normalized) << c.text;
}

struct PartsCase {
  const char* year;
  const char* month;
  const char* day;
  const char* date;
};

const PartsCase kParts[] = {
    {"1990", "7", "21", "1990-07-21"}, {"1990", "07", "01", "1990-07-01"}, {"", "12", "24", "--12-24"},
    {"", "2", "29", "--02-29"},        {"2001", "2", "29", "2001-2-29"},   {"1990", "", "", "1990"},
    {"1990", "7", "", "1990-7-"},      {"", "7", "", "--7-"},              {"90", "7", "4", "90-7-4"},
    {"1990", "13", "1", "1990-13-1"},  {"x", "7", "4", "x-7-4"},
};

TEST(DateOfParts, TableOfCases) {
  for (const PartsCase& c : kParts)
    EXPECT_EQ(DateOfParts(c.year, c.month, c.day), c.date) << c.year << "/" << c.month << "/" << c.day;
}

}  // namespace
}  // namespace tolvane
