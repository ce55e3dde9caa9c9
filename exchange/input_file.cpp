#include "exchange/input_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "contacts/file_system.h"
#include "exchange/import.h"

namespace tolvane {

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  fd_ = OpenPlainFile(path_, O_RDONLY, 0);
  if (fd_ < 0) throw ImportFileError(path_, fd_);
}

InputFile::~InputFile() {
  if (fd_ >= 0) Fs().Close(fd_);
}

std::string InputFile::Peek(std::size_t n) {
  while (peeked_.size() < n) {
    char buf[256];
    const long r = Fs().Read(fd_, buf, std::min(sizeof buf, n - peeked_.size()));
    if (r < 0) throw ImportFileError(path_, static_cast<int>(r));
    if (r == 0) break;
    peeked_.append(buf, static_cast<std::size_t>(r));
  }
  return peeked_;
}

ByteSource InputFile::Source() {
  return [this](char* buffer, std::size_t size) -> long {
    if (given_ < peeked_.size()) {
      const std::size_t n = std::min(size, peeked_.size() - given_);
      std::memcpy(buffer, peeked_.data() + given_, n);
      given_ += n;
      return static_cast<long>(n);
    }
    return Fs().Read(fd_, buffer, size);
  };
}

void InputFile::Check(int code) const {
  if (code) throw ImportFileError(path_, code);
}

}  // namespace tolvane
