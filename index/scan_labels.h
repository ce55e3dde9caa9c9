#pragma once
// The start-up load's reading of info.dat: the label of every record, found by several threads
// at once. The file is cut into byte ranges; a record belongs to the range that holds the "!"
// of its marker line, and the range's thread reads it to its end, past the range if need be.
// The labels are those of the one rule of records (record_reader.h), which each thread follows
// line by line from a marker line: the first end-of-file mark ends the file, whichever range
// finds it.

#include <cstddef>
#include <cstdint>

#include "index/label_table.h"

namespace tolvane {

struct LoadOptions {
  unsigned threads = 0;              // 0: one a core
  std::size_t rangeBytes = 0;        // 0: the file shared evenly, in ranges of at least 3 MiB
  std::size_t readBytes = 256 << 10; // the most that one read takes
};

// Appends the label of every record of the open file `fd`, `size` bytes long, to `table` in
// file order. 0, or the error of a read that failed (-errno): the table then holds the records
// in front of the one whose reading failed.
int ScanLabels(int fd, std::int64_t size, LabelTable& table, const LoadOptions& options = {});

}  // namespace tolvane
