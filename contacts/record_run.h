#pragma once
// The run of whole records that a copy may write out of a block as it is, found in one pass
// over the block's bytes.

#include <cstddef>
#include <string_view>

namespace tolvane {

struct RecordRun {
  std::size_t end = 0;      // the run is [0, end) of the block; 0 when no whole line fits
  std::size_t records = 0;  // the marker lines in it
};

// `block` starts a line. The run goes up to the marker line of the record after the first
// `records` records (counting one at the block's first byte), or to the end of the block. A CR
// without its LF (a CR in the last byte counting), or a line that may go on past the block,
// ends it before its line, after the last CR LF before there.
RecordRun FindRecordRun(std::string_view block, std::size_t records);

}  // namespace tolvane
