#include "exchange/text_form.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "exchange/cp1252.h"

namespace tolvane {
namespace {

constexpr std::size_t kChunk = 1 << 16;  // the most read of the source at once
constexpr char kNoCharacter = '\xFF';

// Text in UTF-16 or UTF-32 read piece by piece: the bytes of a code unit, or the first half of
// a surrogate pair, cut off at the end of a piece wait for the next.
class Decoder {
 public:
  Decoder(ByteSource source, TextForm form) : source_(std::move(source)), form_(form) {}

  long Read(char* buffer, std::size_t size) {
    while (given_ == out_.size() && !end_) {
      out_.clear();
      given_ = 0;
      const std::size_t had = raw_.size();
      raw_.resize(had + kChunk);
      const long n = source_(raw_.data() + had, kChunk);
      raw_.resize(had + static_cast<std::size_t>(std::max(n, 0L)));
      if (n < 0) return n;
      end_ = n == 0;
      Convert();
    }
    const std::size_t n = std::min(size, out_.size() - given_);
    if (n) std::memcpy(buffer, out_.data() + given_, n);
    given_ += n;
    return static_cast<long>(n);
  }

 private:
  bool Wide() const { return form_ == TextForm::Utf32LE || form_ == TextForm::Utf32BE; }
  bool Little() const { return form_ == TextForm::Utf16LE || form_ == TextForm::Utf32LE; }

  char32_t Unit(std::size_t at) const {
    const std::size_t width = Wide() ? 4 : 2;
    char32_t c = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const auto b = static_cast<unsigned char>(raw_[at + (Little() ? width - 1 - k : k)]);
      c = (c << 8) | b;
    }
    return c;
  }

  void Put(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) out_ += kNoCharacter;
    else AppendUtf8(out_, c);
  }

  void Convert() {
    const std::size_t width = Wide() ? 4 : 2;
    std::size_t at = 0;
    for (; at + width <= raw_.size(); at += width) {
      const char32_t c = Unit(at);
      if (Wide()) {
        Put(c);
        continue;
      }
      if (high_) {
        const char32_t high = high_;
        high_ = 0;
        if (c >= 0xDC00 && c <= 0xDFFF) {
          Put(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
          continue;
        }
        out_ += kNoCharacter;
      }
      if (c >= 0xD800 && c <= 0xDBFF) high_ = c;
      else Put(c);
    }
    raw_.erase(0, at);
    if (!end_) return;
    if (high_) out_ += kNoCharacter;
    if (!raw_.empty()) out_ += kNoCharacter;
    high_ = 0;
    raw_.clear();
  }

  ByteSource source_;
  TextForm form_;
  std::string raw_;  // bytes read and not converted yet: part of a code unit
  std::string out_;  // converted text, given from `given_` on
  std::size_t given_ = 0;
  char32_t high_ = 0;  // the first half of a surrogate pair, waiting for its second
  bool end_ = false;
};

}  // namespace

TextForm TextFormOf(std::string_view head) {
  using namespace std::string_view_literals;
  if (head.starts_with("\x00\x00\xFE\xFF"sv)) return TextForm::Utf32BE;
  if (head.starts_with("\xFF\xFE\x00\x00"sv)) return TextForm::Utf32LE;
  if (head.starts_with("\xFE\xFF"sv)) return TextForm::Utf16BE;
  if (head.starts_with("\xFF\xFE"sv)) return TextForm::Utf16LE;
  if (head.starts_with("\xEF\xBB\xBF"sv)) return TextForm::Utf8;
  // Without a mark: most bytes of one parity zero, and hardly any of the other (a program's
  // binary has zeros at both, UTF-32 at one in two of the other).
  head = head.substr(0, std::min(head.size(), kTextFormHead) & ~std::size_t{1});
  const std::size_t pairs = head.size() / 2;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < head.size(); i += 2) {
    even += head[i] == '\0';
    odd += head[i + 1] == '\0';
  }
  if (odd * 2 > pairs && even * 10 <= odd) return TextForm::Utf16LE;
  if (even * 2 > pairs && odd * 10 <= even) return TextForm::Utf16BE;
  return TextForm::Bytes;
}

ByteSource Utf8Source(ByteSource source, TextForm form) {
  if (form == TextForm::Bytes || form == TextForm::Utf8) return source;
  auto decoder = std::make_shared<Decoder>(std::move(source), form);
  return [decoder](char* buffer, std::size_t size) { return decoder->Read(buffer, size); };
}

std::string Utf8Of(std::string_view bytes, TextForm form) {
  ByteSource source = Utf8Source(MemorySource(bytes), form);
  std::string out;
  char buffer[4096];
  for (long n; (n = source(buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

}  // namespace tolvane
