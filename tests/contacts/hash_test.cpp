// The hash that the append note and info.syn keep: its values for known bytes, which a file
// written by an older version holds and a newer one must compute again.
#include <gtest/gtest.h>

#include <string_view>

#include "contacts/hash.h"

namespace tolvane {
namespace {

struct KnownHash {
  std::string_view bytes;
  std::uint64_t hash;
};

// The published FNV-1a 64-bit values, and bytes above 0x7F, which are hashed unsigned.
constexpr KnownHash kKnown[] = {
    {"", 0xcbf29ce484222325ULL},
    {"a", 0xaf63dc4c8601ec8cULL},
    {"foobar", 0x85944171f73967e8ULL},
    {"!\xFF" "1", 0xb96c3017c86d7b48ULL},
};

TEST(Fnv1a64, GivesTheKnownValues) {
  for (const KnownHash& k : kKnown) EXPECT_EQ(Fnv1a64(k.bytes), k.hash) << k.bytes;
}

// The tables that need it at compile time get the same value.
static_assert(Fnv1a64("a") == 0xaf63dc4c8601ec8cULL);

}  // namespace
}  // namespace tolvane
