// A count with its digits in groups of three, as the windows write it.

#include <gtest/gtest.h>

#include "text/grouped_number.h"

namespace tolvane {
namespace {

TEST(GroupedNumber, PutsACommaBetweenEachThreeDigitsFromTheRight) {
  const std::pair<std::size_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {999999, "999,999"},
      {1000000, "1,000,000"}, {1234567890, "1,234,567,890"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedNumber(n), text) << n;
}

}  // namespace
}  // namespace tolvane
