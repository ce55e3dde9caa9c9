// The conversions between the contact file's Windows-1252 and UTF-8, which skip runs of ASCII
// eight bytes at a time: every byte at every place of those words, in texts a few words long.

#include <gtest/gtest.h>

#include <string>

#include "exchange/cp1252.h"

namespace tolvane {
namespace {

// The text of `length` ASCII letters with `byte` at `at`.
std::string WithByte(std::size_t length, std::size_t at, int byte) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  text[at] = static_cast<char>(byte);
  return text;
}

TEST(Windows1252, EveryByteAtEveryPlaceComesBackAsItself) {
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        const std::string text = WithByte(length, at, byte);
        const std::string utf8 = Cp1252ToUtf8(text);
        // The byte's character alone, with the letters around it as they were.
        const std::string expected = text.substr(0, at) + Cp1252ToUtf8(text.substr(at, 1)) + text.substr(at + 1);
        ASSERT_EQ(utf8, expected) << "byte " << byte << " at " << at << " of " << length;
        ASSERT_EQ(utf8.size() > text.size(), byte >= 0x80) << "byte " << byte;
        ASSERT_TRUE(IsUtf8(utf8)) << "byte " << byte;
        ASSERT_EQ(Utf8ToCp1252(utf8), text) << "byte " << byte << " at " << at << " of " << length;
        std::string undeclared = text;
        ASSERT_TRUE(UndeclaredToUtf8(undeclared, false));
        ASSERT_EQ(undeclared, utf8) << "byte " << byte << " at " << at;  // one byte is never UTF-8 beyond ASCII
        ASSERT_EQ(IsUtf8(text), byte < 0x80) << "byte " << byte << " at " << at;
      }
    }
  }
  EXPECT_EQ(Cp1252ToUtf8("\x80 and \x9F, \xE9t\xE9"), "\xE2\x82\xAC and \xC5\xB8, \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Cp1252ToUtf8(""), "");
}

}  // namespace
}  // namespace tolvane
