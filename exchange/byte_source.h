#pragma once
// Where the readers of this folder take their bytes from: a function that fills a buffer, as
// read(2) does. The importer gives them a file opened through the file-system seam; the tests
// and the fuzz targets give them memory.

#include <cstddef>
#include <functional>
#include <string_view>

namespace tolvane {

// Fills up to `size` bytes of `buffer`; the number of bytes read, 0 at the end of the input,
// or -errno when reading failed.
using ByteSource = std::function<long(char* buffer, std::size_t size)>;

// A source that gives the bytes of `text`, which must outlive it, in pieces of at most
// `piece` bytes (so that tests can cut the input anywhere).
ByteSource MemorySource(std::string_view text, std::size_t piece = 1 << 16);

}  // namespace tolvane
