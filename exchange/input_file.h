#pragma once
// A file to import, opened for reading through the file-system seam: only a plain file, and
// no open that waits. Every failure throws ImportFileError, naming the file.

#include <string>

#include "exchange/byte_source.h"

namespace tolvane {

class InputFile {
 public:
  explicit InputFile(std::string path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to the first `n` bytes, which Source still gives afterwards.
  std::string Peek(std::size_t n);
  // The file's bytes from its start; a read that fails gives -errno, which the reader keeps.
  ByteSource Source();
  // Throws for a reader's error code (0 is none).
  void Check(int code) const;

 private:
  std::string path_;
  int fd_ = -1;
  std::string peeked_;
  std::size_t given_ = 0;  // bytes of peeked_ already given by Source
};

}  // namespace tolvane
