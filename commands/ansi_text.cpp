#include "commands/ansi_text.h"

#include <array>

namespace tolvane {
namespace {

// The characters of bytes 0x80 to 0x9F; every other byte stands for the character of the
// same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

QChar CharOf(unsigned char b) { return QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)); }

}  // namespace

QString FromAnsi(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char b : bytes) *out++ = CharOf(static_cast<unsigned char>(b));
  return text;
}

std::optional<std::string> ToAnsi(const QString& text, qsizetype* badAt) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto b = ByteOf(text[i].unicode());
    if (!b) {
      if (badAt) *badAt = i;
      return std::nullopt;
    }
    bytes.push_back(*b);
  }
  return bytes;
}

QString NotesToMemo(std::string_view notes) {
  QString memo = FromAnsi(notes);
  memo.replace(QChar(u'\n'), QChar::LineSeparator);
  memo.replace(QStringLiteral("\r") + QChar::LineSeparator, QStringLiteral("\n"));
  return memo;
}

std::optional<std::string> MemoToNotes(const QString& memo, qsizetype* badAt) {
  QString text = memo;
  // CR never stands inside a line of the file, so it can mark the paragraph ends here.
  text.replace(QChar::ParagraphSeparator, QChar(u'\r'));
  text.replace(QChar(u'\n'), QChar(u'\r'));
  text.replace(QChar::LineSeparator, QChar(u'\n'));
  std::optional<std::string> bytes = ToAnsi(text, badAt);
  if (!bytes) return bytes;
  std::string notes;
  notes.reserve(bytes->size());
  for (const char c : *bytes) {
    if (c == '\r') notes += "\r\n";
    else notes += c;
  }
  return notes;
}

}  // namespace tolvane
