#pragma once
// A count as the windows write it, its digits in groups of three: "2,000".

#include <cstddef>
#include <string>

namespace tolvane {

std::string GroupedNumber(std::size_t n);

}  // namespace tolvane
