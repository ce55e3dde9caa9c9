#pragma once
// What the records of info.dat are, counted by the one reader of records (record_reader.h):
// for tolvane check, which tells of every record that is not as a writer leaves it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

struct RecordCount {
  struct Odd {
    std::size_t k;           // the record's ordinal, from 1
    char digit;              // its kind digit, 0 when its marker line has none
    std::size_t fieldLines;  // the field lines it holds
  };
  std::size_t records = 0;
  std::size_t linesBefore = 0;          // lines before the first record
  std::array<std::size_t, 3> byKind{};  // Person, Company, Site
  std::vector<Odd> unknown;             // records of no known kind
  std::vector<Odd> cutShort;            // records with fewer field lines than their kind has
};

// Counts the records of the file at `path`. Throws FileError.
RecordCount CountRecords(const std::string& path);
// The ordinal of the record that holds byte `at` of the file: the last whose marker line begins
// at or before it; 0 when none does. Throws FileError.
std::size_t RecordHolding(const std::string& path, std::int64_t at);

}  // namespace tolvane
