#include "exchange/ldif.h"

#include <algorithm>
#include <cstring>

#include "exchange/ascii_case.h"
#include "exchange/input_limits.h"

namespace tolvane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// RFC 2849 folds at no fixed width; 76 octets is what its examples and the mail programs use.
constexpr std::size_t kFoldAt = 76;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// SAFE-STRING: ASCII without NUL, CR or LF, not beginning with a space, ':' or '<'. A
// trailing space is base64 too, since readers may strip it.
bool IsSafeString(std::string_view value) {
  if (value.empty()) return true;
  const char first = value.front();
  if (first == ' ' || first == ':' || first == '<' || value.back() == ' ') return false;
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == 0 || u == '\r' || u == '\n' || u >= 0x80;
  });
}

void AppendFolded(std::string& out, std::string_view line) {
  for (std::size_t at = 0, width = kFoldAt; at < line.size(); width = kFoldAt - 1) {
    if (at) out += ' ';
    const std::size_t n = std::min(width, line.size() - at);
    out.append(line.substr(at, n));
    out += '\n';
    at += n;
  }
}

// The end of an attribute's name: its options (";binary", ";lang-de") are left out.
std::string_view NameOf(std::string_view description) {
  return description.substr(0, description.find(';'));
}

bool IsName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_';
  });
}

std::string At(std::size_t line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (const int shift : {18, 12, 6, 0}) out += kAlphabet[n >> shift & 63];
  }
  if (i < bytes.size()) {
    const unsigned n = byte(i) << 16 | (i + 1 < bytes.size() ? byte(i + 1) << 8 : 0);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  unsigned bits = 0;
  int count = 0, digits = 0, padding = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      ++digits;
      continue;
    }
    const int d = Base64Digit(c);
    if (d < 0 || padding) return false;  // nothing but padding after padding
    ++digits;
    bits = bits << 6 | static_cast<unsigned>(d);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return digits % 4 == 0 && padding <= 2;
}

std::string LdifLine(std::string_view name, std::string_view value) {
  std::string line(name);
  if (IsSafeString(value)) {
    line += value.empty() ? ":" : ": ";
    line += value;
  } else {
    line += ":: ";
    line += EncodeBase64(value);
  }
  std::string out;
  AppendFolded(out, line);
  return out;
}

class LdifReader::Lines {
 public:
  struct Line {
    std::string text;  // without its line end
    std::size_t number = 0;
    bool tooLong = false;  // cut at kMaxLdifValue
  };
  Lines(ByteSource source, std::size_t firstLine) : source_(std::move(source)), lineNumber_(firstLine - 1) {}
  // One unfolded line; false at the end of the input.
  bool Next(Line& line);
  int error = 0;

 private:
  bool ReadLine(Line& line);  // one physical line
  bool Peek();                // the next physical line, read ahead into pending_
  ByteSource source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  std::size_t lineNumber_ = 0;
  bool pendingValid_ = false;
  Line pending_;
};

LdifReader::LdifReader(ByteSource source, std::size_t firstLine)
    : lines_(std::make_unique<Lines>(std::move(source), firstLine)) {}
LdifReader::~LdifReader() = default;
int LdifReader::error() const { return lines_->error; }

bool LdifReader::Lines::ReadLine(Line& line) {
  line.text.clear();
  line.tooLong = false;
  const char* lf = nullptr;
  for (;;) {
    if (pos_ == buffer_.size()) {
      if (atEnd_) break;
      buffer_.resize(1 << 16);
      pos_ = 0;
      const long n = source_(buffer_.data(), buffer_.size());
      if (n <= 0) {
        if (n < 0) error = static_cast<int>(n);
        buffer_.clear();
        atEnd_ = true;
        break;
      }
      buffer_.resize(static_cast<std::size_t>(n));
    }
    const char* start = buffer_.data() + pos_;
    lf = static_cast<const char*>(std::memchr(start, '\n', buffer_.size() - pos_));
    const std::size_t n = lf ? static_cast<std::size_t>(lf - start) : buffer_.size() - pos_;
    // What goes over the bound is not kept: the line is refused, not held.
    const std::size_t room = kMaxLdifValue - std::min(kMaxLdifValue, line.text.size());
    if (n > room) line.tooLong = true;
    line.text.append(start, std::min(n, room));
    pos_ += n;
    if (lf) {
      ++pos_;
      break;
    }
  }
  if (!lf && line.text.empty() && !line.tooLong) return false;
  line.number = ++lineNumber_;
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  // A byte-order mark begins the file, or, in files joined one after the other, a line.
  if (line.text.starts_with(kBom)) line.text.erase(0, kBom.size());
  return true;
}

bool LdifReader::Lines::Peek() {
  if (!pendingValid_) pendingValid_ = ReadLine(pending_);
  return pendingValid_;
}

bool LdifReader::Lines::Next(Line& line) {
  if (!Peek()) return false;
  std::swap(line, pending_);
  pendingValid_ = false;
  while (Peek() && !pending_.text.empty() && pending_.text.front() == ' ') {
    const std::size_t room = kMaxLdifValue - std::min(kMaxLdifValue, line.text.size());
    if (pending_.text.size() - 1 > room || pending_.tooLong) line.tooLong = true;
    line.text.append(pending_.text, 1, std::min(pending_.text.size() - 1, room));
    pendingValid_ = false;
  }
  return true;
}

LdifReader::Result LdifReader::Next(LdifEntry& entry, std::string& problem) {
  entry = {};
  problem.clear();
  Lines::Line line;
  std::size_t held = 0;
  bool started = false, skipping = false;
  bool dnRead = false;  // an empty dn is read too
  while (lines_->Next(line)) {
    if (line.text.empty()) {
      if (started) break;
      continue;
    }
    if (line.text.front() == '#') continue;
    if (!started) {
      started = true;
      entry.line = line.number;
    }
    if (skipping) continue;
    // The first thing a file may say is its version; it is no part of an entry.
    if (entry.attributes.empty() && !dnRead && StartsNoCase(line.text, "version:")) {
      started = false;
      continue;
    }
    const std::size_t colon = line.text.find(':');
    const std::string_view description = std::string_view(line.text).substr(0, colon);
    if (line.tooLong || colon == std::string::npos || !IsName(NameOf(description))) {
      problem = line.tooLong ? At(line.number, "a value over " + MiBText(kMaxLdifValue))
                             : At(line.number, "\"" + line.text.substr(0, 40) +
                                                   "\" is not \"attribute: value\"");
      skipping = true;
      continue;
    }
    LdifAttribute a{std::string(NameOf(description)), {}, line.number, false};
    std::string_view rest = std::string_view(line.text).substr(colon + 1);
    if (!rest.empty() && rest.front() == ':') {
      if (!DecodeBase64(rest.substr(1), a.value)) {
        problem = At(line.number, "the base64 value of " + a.name + " is cut short or not base64");
        skipping = true;
        continue;
      }
    } else if (!rest.empty() && rest.front() == '<') {
      a.url = true;
    } else {
      rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
      a.value.assign(rest);
    }
    held += a.value.size();
    if (held > kMaxLdifEntry) {
      problem = At(entry.line, "an entry over " + MiBText(kMaxLdifEntry));
      skipping = true;
      continue;
    }
    if (SameNoCase(a.name, "dn") && !dnRead && entry.attributes.empty()) {
      entry.dn = std::move(a.value);
      dnRead = true;
    } else if (SameNoCase(a.name, "changetype")) {
      if (!SameNoCase(a.value, "add")) {
        problem = At(line.number, "a change (changetype: " + a.value.substr(0, 20) +
                                      ") to an entry that the file does not hold");
        skipping = true;
      }
    } else if (!SameNoCase(a.name, "control")) {
      entry.attributes.push_back(std::move(a));
    }
  }
  if (!started) return Result::End;
  if (!skipping && entry.attributes.empty()) {
    problem = At(entry.line, "the entry ends before its first attribute");
    skipping = true;
  }
  return skipping ? Result::Damaged : Result::Entry;
}

}  // namespace tolvane
