#pragma once
// The one hash of bytes that the folder's files keep: 64-bit FNV-1a. The append note checks its
// own lines and the old bytes by it, and info.syn keeps it for every record; a hash written by
// one version is read by the next, so its value for given bytes never changes.

#include <cstdint>
#include <string_view>

namespace tolvane {

constexpr std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace tolvane
