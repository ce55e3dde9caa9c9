#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by commas, rows by CR LF (LF
// alone is taken too), a field in double quotes may hold commas, line breaks and doubled
// quotes. The reader skips a UTF-8 byte-order mark at the start of a line, and holds no more
// of a row than input_limits.h allows: a row over a bound is read to its end and given empty,
// with its problem. The writer quotes a field only when it must.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "exchange/byte_source.h"

namespace tolvane {

class CsvReader {
 public:
  explicit CsvReader(ByteSource source);
  // The next row; false at the end of the input (or when reading failed: see error()).
  // A quote left open at the end of the input ends the last field there, and problem() says so;
  // so does a row over a bound, given empty.
  bool Next(std::vector<std::string>& row);
  // The line, from 1, on which the row that Next gave last began.
  std::size_t line() const { return rowLine_; }
  // Empty, or what was wrong with the row that Next gave last.
  const std::string& problem() const { return problem_; }
  int error() const { return error_; }

 private:
  int Get();  // the next byte, or -1 at the end
  bool Take(char c);  // whether the next byte is `c`; takes it if so
  bool TakeLineEnd(int c);  // whether `c` ends a line (LF, or CR before LF); counts it
  ByteSource source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
  std::size_t lineNumber_ = 1;
  std::size_t rowLine_ = 0;
  std::string problem_;
};

// One row: the fields, quoted where needed, separated by commas, ended by CR LF.
std::string CsvRow(std::span<const std::string> fields);

}  // namespace tolvane
