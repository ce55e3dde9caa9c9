// The forms of text a file to import comes in: UTF-16 and UTF-32 told and converted however the
// input is cut, what is no character in them, the files that are no Unicode text, text of no
// declared character set, and the vCard reader's refusal of bytes that are not UTF-8.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/cp1252.h"
#include "exchange/text_form.h"
#include "exchange/vcard.h"

namespace tolvane {
namespace {

// Text the way each form writes it, from its characters.
std::string Encode(std::u32string_view text, TextForm form, bool mark) {
  const bool wide = form == TextForm::Utf32LE || form == TextForm::Utf32BE;
  const bool little = form == TextForm::Utf16LE || form == TextForm::Utf32LE;
  std::string out;
  const auto unit = [&](char32_t u) {
    const int width = wide ? 4 : 2;
    for (int k = 0; k < width; ++k) {
      const int shift = 8 * (little ? k : width - 1 - k);
      out += static_cast<char>((u >> shift) & 0xFF);
    }
  };
  const auto put = [&](char32_t c) {
    if (!wide && c > 0xFFFF) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  };
  if (mark) put(0xFEFF);
  for (char32_t c : text) put(c);
  return out;
}

std::string ReadAll(ByteSource source) {
  std::string out;
  char buffer[7];  // an odd size, so that characters are cut between reads
  for (long n; (n = source(buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Latin, Cyrillic, CJK, a character beyond the first plane (two UTF-16 units), and a letter whose
// low byte is zero (U+0100, U+4E00).
constexpr std::u32string_view kText = U"BEGIN:VCARD\r\nFN:Ren\u00E9e \u0416 \u4E00\u0100 \U0001F600\r\nEND:VCARD\r\n";
const std::string kUtf8 =
    "BEGIN:VCARD\r\nFN:Ren\xC3\xA9" "e \xD0\x96 \xE4\xB8\x80\xC4\x80 \xF0\x9F\x98\x80\r\nEND:VCARD\r\n";
const std::string kMark = "\xEF\xBB\xBF";

TEST(TextForm, EachUnicodeFormIsToldAndReadAsUtf8HoweverItIsCut) {
  struct Case {
    const char* what;
    TextForm form;
    bool mark;
  };
  const Case cases[] = {
      {"UTF-16 LE with its mark", TextForm::Utf16LE, true},
      {"UTF-16 LE without", TextForm::Utf16LE, false},
      {"UTF-16 BE with its mark", TextForm::Utf16BE, true},
      {"UTF-16 BE without", TextForm::Utf16BE, false},
      {"UTF-32 LE with its mark", TextForm::Utf32LE, true},
      {"UTF-32 BE with its mark", TextForm::Utf32BE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Encode(kText, c.form, c.mark);
    EXPECT_EQ(TextFormOf(bytes), c.form);
    const std::string want = (c.mark ? kMark : "") + kUtf8;
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16})
      EXPECT_EQ(ReadAll(Utf8Source(MemorySource(bytes, piece), c.form)), want) << "pieces of " << piece;
    EXPECT_EQ(Utf8Of(bytes, c.form), want);
  }
}

TEST(TextForm, TextThatIsNoUnicodeFormIsPassedOnAsItIs) {
  std::ifstream ls("/bin/ls", std::ios::binary);
  const std::string program(std::istreambuf_iterator<char>(ls), {});
  ASSERT_GT(program.size(), kTextFormHead);
  struct Case {
    const char* what;
    std::string bytes;
    TextForm form;
  };
  const Case cases[] = {
      {"ASCII", "BEGIN:VCARD\r\n", TextForm::Bytes},
      {"Windows-1252", "FN:Jos\xE9\r\n", TextForm::Bytes},
      {"UTF-8 with its mark", kMark + kUtf8, TextForm::Utf8},
      {"empty", "", TextForm::Bytes},
      {"a program", program, TextForm::Bytes},
      {"UTF-32 without its mark: zeros at both places", Encode(kText, TextForm::Utf32LE, false), TextForm::Bytes},
      {"NUL bytes here and there in ASCII", std::string("FN:a\0b\0cdef\r\n", 13), TextForm::Bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextFormOf(c.bytes), c.form);
    EXPECT_EQ(ReadAll(Utf8Source(MemorySource(c.bytes, 5), TextFormOf(c.bytes))), c.bytes);
  }
}

TEST(TextForm, ACodeUnitThatIsNoCharacterBecomesAByteThatIsNoUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    TextForm form;
    std::string want;
  };
  const Case cases[] = {
      {"a first half alone", std::string("a\0\x00\xD8" "b\0", 6), TextForm::Utf16LE, "a\xFF" "b"},
      {"a first half at the end", std::string("a\0\x00\xD8", 4), TextForm::Utf16LE, "a\xFF"},
      {"a second half alone", std::string("\xDC\x00\0a", 4), TextForm::Utf16BE, "\xFF" "a"},
      {"two first halves", std::string("\x00\xD8\x01\xD8\x00\xDC", 6), TextForm::Utf16LE, "\xFF\xF0\x90\x90\x80"},
      {"an odd byte at the end", std::string("a\0b", 3), TextForm::Utf16LE, "a\xFF"},
      {"over 0x10FFFF", std::string("\0\0\x11\0a\0\0\0", 8), TextForm::Utf32LE, "\xFF" "a"},
      {"a surrogate in UTF-32", std::string("\0\0\xD8\0", 4), TextForm::Utf32BE, "\xFF"},
      {"three bytes left at the end", std::string("a\0\0\0b\0\0", 7), TextForm::Utf32LE, "a\xFF"},
      {"NUL is a character", std::string("\0\0", 2), TextForm::Utf16LE, std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t piece : {std::size_t{1}, std::size_t{1} << 16})
      EXPECT_EQ(ReadAll(Utf8Source(MemorySource(c.bytes, piece), c.form)), c.want);
  }
}

TEST(TextForm, AFailureToReadIsPassedOn) {
  int calls = 0;
  ByteSource failing = [&](char* buffer, std::size_t) -> long {
    if (calls++) return -5;
    buffer[0] = 'a';
    buffer[1] = '\0';
    return 2;
  };
  ByteSource source = Utf8Source(failing, TextForm::Utf16LE);
  char buffer[16];
  EXPECT_EQ(source(buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_EQ(source(buffer, sizeof buffer), -5);
}

TEST(UndeclaredText, UnicodeStaysOldCharacterSetsAreWindows1252AndTheMixIsRefused) {
  struct Case {
    const char* what;
    std::string text;
    bool utf8Only;
    bool read;
    std::string want;
  };
  const Case cases[] = {
      {"ASCII", "Smith", false, true, "Smith"},
      {"UTF-8", "M\xC3\xBCller", false, true, "M\xC3\xBCller"},
      {"Windows-1252 alone", "M\xFCller \x80", false, true, "M\xC3\xBCller \xE2\x82\xAC"},
      {"UTF-8 with a byte that is not", "M\xC3\xBC\xFFller", false, false, "M\xC3\xBC\xFFller"},
      {"UTF-8 cut in a character", "M\xC3\xBC\xC3", false, false, "M\xC3\xBC\xC3"},
      {"a Unicode file: UTF-8", "M\xC3\xBCller", true, true, "M\xC3\xBCller"},
      {"a Unicode file: Windows-1252", "M\xFCller", true, false, "M\xFCller"},
      {"a Unicode file: a lone surrogate's mark", "a\xFF", true, false, "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    EXPECT_EQ(UndeclaredToUtf8(text, c.utf8Only), c.read);
    EXPECT_EQ(text, c.want);
  }
}

struct CardRead {
  VCardReader::Result result;
  std::string problem;
  std::string fn;  // the FN of a card read
};

std::vector<CardRead> ReadCards(const std::string& text, bool utf8Only = false) {
  VCardReader reader(MemorySource(text), 1, utf8Only);
  std::vector<CardRead> reads;
  VCard card;
  std::string problem;
  for (VCardReader::Result r; (r = reader.Next(card, problem)) != VCardReader::Result::End;) {
    const VProperty* fn = card.Find("FN");
    reads.push_back({r, problem, fn ? fn->value : ""});
  }
  return reads;
}

TEST(VCardReader, AValueThatIsNotTextOfItsCharacterSetDamagesItsCardAlone) {
  struct Case {
    const char* what;
    std::string version;
    std::string line;  // line 3 of the first card
    bool utf8Only;
    std::string fn;  // the FN read, or empty when the card is damaged
  };
  const Case cases[] = {
      {"CHARSET=UTF-8 that is not", "3.0", "FN;CHARSET=UTF-8:\xE9", false, ""},
      {"CHARSET=utf8 quoted-printable that is not", "2.1", "FN;CHARSET=utf8;ENCODING=QUOTED-PRINTABLE:M=C3=BC=FFller", false, ""},
      {"UTF-8 with a byte that is not", "3.0", "FN:M\xC3\xBC\xFFller", false, ""},
      {"4.0 is UTF-8 only", "4.0", "FN:M\xFCller", false, ""},
      {"a Unicode file is UTF-8 only", "3.0", "FN:M\xFCller", true, ""},
      {"2.1 without CHARSET: Windows-1252", "2.1", "FN:M\xFCller", false, "M\xC3\xBCller"},
      {"3.0 without CHARSET: Windows-1252", "3.0", "FN:M\xFCller", false, "M\xC3\xBCller"},
      {"4.0 declaring Latin-1", "4.0", "FN;CHARSET=ISO-8859-1:M\xFCller", false, "M\xC3\xBCller"},
      {"a Unicode file declaring Windows-1252", "3.0", "FN;CHARSET=WINDOWS-1252:M\xFCller", true, "M\xC3\xBCller"},
      {"CHARSET=UTF-8 that is", "4.0", "FN;CHARSET=UTF-8:M\xC3\xBCller", true, "M\xC3\xBCller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "BEGIN:VCARD\r\nVERSION:" + c.version + "\r\n" + c.line +
                             "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Next\r\nEND:VCARD\r\n";
    const std::vector<CardRead> reads = ReadCards(text, c.utf8Only);
    ASSERT_EQ(reads.size(), 2u);
    if (c.fn.empty()) {
      EXPECT_EQ(reads[0].result, VCardReader::Result::Damaged);
      EXPECT_EQ(reads[0].problem, "line 3: FN holds bytes that are not UTF-8");
    } else {
      EXPECT_EQ(reads[0].result, VCardReader::Result::Card) << reads[0].problem;
      EXPECT_EQ(reads[0].fn, c.fn);
    }
    EXPECT_EQ(reads[1].result, VCardReader::Result::Card);
    EXPECT_EQ(reads[1].fn, "Next");
  }
}

TEST(VCardReader, AByteOrderMarkAtTheStartOfAnyLineIsSkipped) {
  const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:One\r\nEND:VCARD\r\n";
  const std::string joined = kMark + card + kMark + card + "\r\n" + kMark + "BEGIN:VCARD\r\n" + kMark +
                             "FN:Three\r\nEND:VCARD\r\n";
  const std::vector<CardRead> reads = ReadCards(joined);
  ASSERT_EQ(reads.size(), 3u);
  for (const CardRead& r : reads) EXPECT_EQ(r.result, VCardReader::Result::Card) << r.problem;
  EXPECT_EQ(reads[1].fn, "One");
  EXPECT_EQ(reads[2].fn, "Three");
  // Inside a line it is text.
  const std::vector<CardRead> inside = ReadCards("BEGIN:VCARD\r\nFN:a" + kMark + "\r\nEND:VCARD\r\n");
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].fn, "a" + kMark);
}

}  // namespace
}  // namespace tolvane
