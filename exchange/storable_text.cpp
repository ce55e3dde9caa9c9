#include "exchange/storable_text.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "exchange/cp1252.h"

namespace tolvane {
namespace {

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string ToLatin(const std::string& run) {
  static const std::unique_ptr<icu::Transliterator> latin = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
  }();
  if (!latin) return std::string(1, '?');
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(run);
  latin->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

StorableText ToStorableText(std::string_view utf8, bool transliterate) {
  StorableText result;
  if (auto bytes = Utf8ToCp1252(utf8)) {
    result.bytes = std::move(bytes);
    return result;
  }
  // Character by character: what Windows-1252 has stays, the runs it lacks are transliterated.
  std::string out, run;
  const auto flush = [&] {
    if (run.empty()) return;
    if (result.offending.empty()) result.offending = run.substr(0, Utf8Length(run[0]));
    const auto latin = Utf8ToCp1252(ToLatin(run));
    out += latin ? *latin : std::string(1, '?');
    run.clear();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view c = utf8.substr(i, n);
    if (const auto b = Utf8ToCp1252(c)) {
      flush();
      out += *b;
    } else {
      run += c;
    }
    i += n;
  }
  flush();
  if (transliterate) {
    result.bytes = std::move(out);
    result.transliterated = true;
  }
  return result;
}

bool IsPlainText(std::string_view text) {
  const auto plain = [](unsigned char c) { return c < 0x80 && (c >= 0x20 || c == '\t' || c == '\r' || c == '\n'); };
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  // Eight bytes at a time: none may have its high bit, and only where one is below 0x20 are
  // they looked at one by one.
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHighBits) return false;
    if (((word - 0x20 * kOnes) & ~word & kHighBits) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (!plain(static_cast<unsigned char>(text[k]))) return false;
  }
  for (; i < text.size(); ++i)
    if (!plain(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::size_t FindControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return i;
  }
  return std::string_view::npos;
}

}  // namespace tolvane
