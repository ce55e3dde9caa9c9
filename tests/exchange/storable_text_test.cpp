// Plain text, which import stores without converting it: every byte at every place of the
// eight-byte words that IsPlainText reads, against what the conversion and the search for
// control characters would say of the same text.

#include <gtest/gtest.h>

#include <string>

#include "exchange/storable_text.h"

namespace tolvane {
namespace {

TEST(PlainText, IsExactlyTheTextThatConversionKeepsAndHoldsNoControlCharacter) {
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        const bool plain = byte >= 0x20 && byte < 0x80 ? true : byte == '\t' || byte == '\r' || byte == '\n';
        ASSERT_EQ(IsPlainText(text), plain) << "byte " << byte << " at " << at << " of " << length;
        if (!plain) continue;
        const StorableText stored = ToStorableText(text, false);
        ASSERT_TRUE(stored.bytes && *stored.bytes == text) << "byte " << byte;
        ASSERT_EQ(FindControl(text), std::string::npos) << "byte " << byte;
      }
    }
  }
  EXPECT_TRUE(IsPlainText(""));
  EXPECT_TRUE(IsPlainText("Line one\r\nline two\ttabbed, then a long run of ordinary letters"));
  EXPECT_FALSE(IsPlainText("Line one\r\nline two\x1F then more than eight bytes"));
  EXPECT_FALSE(IsPlainText("Ren\xC3\xA9" "e and more than eight bytes after"));
}

}  // namespace
}  // namespace tolvane
