#pragma once
// The most that the readers of this folder hold of one thing they read, so that memory stays
// bounded whatever a file holds. What goes over a bound is refused, named by its line, and
// reading goes on after it.

#include <cstddef>
#include <string>

namespace tolvane {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// vCard: one logical (unfolded) line, and all the properties of a card. A picture over the
// line's bound is dropped instead, with its card kept.
inline constexpr std::size_t kMaxVCardProperty = 16 * kMiB;
inline constexpr std::size_t kMaxVCard = 64 * kMiB;

// CSV: one field, one row (its fields' bytes), and the number of fields of a row.
inline constexpr std::size_t kMaxCsvField = 16 * kMiB;
inline constexpr std::size_t kMaxCsvRow = 64 * kMiB;
inline constexpr std::size_t kMaxCsvColumns = 4096;

// LDIF: one unfolded line (an attribute and its value), and all the values of an entry.
inline constexpr std::size_t kMaxLdifValue = 16 * kMiB;
inline constexpr std::size_t kMaxLdifEntry = 64 * kMiB;

// A bound in words: "16 MiB".
inline std::string MiBText(std::size_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

}  // namespace tolvane
