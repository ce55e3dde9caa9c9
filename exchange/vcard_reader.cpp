// The tolerant vCard reader: physical lines from a bounded buffer, unfolded into logical
// lines, each split into group, name, parameters and value, and the value decoded.

#include <unicode/ucnv.h>

#include <algorithm>
#include <utility>

#include "contacts/byte_scan.h"
#include "exchange/ascii_case.h"
#include "exchange/cp1252.h"
#include "exchange/input_limits.h"
#include "exchange/vcard.h"

namespace tolvane {
namespace {

using namespace std::string_view_literals;  // names compared by their length first

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The names and parameters of a property, never stored as they are: text that is not UTF-8
// is taken as Windows-1252.
void MakeUtf8(std::string& text) {
  if (!IsUtf8(text)) text = Cp1252ToUtf8(text);
}

std::string WithoutQuotes(std::string_view s) {
  std::string out(s);
  std::erase(out, '"');
  return out;
}

// vCard 2.1 writes some parameters bare: an encoding, or else a type.
void AddParam(VProperty& prop, std::string_view rawName, std::string value, bool hasValue) {
  const std::string_view name = Trim(rawName);
  if (hasValue) {
    prop.params.push_back({Upper(name), std::move(value)});
    return;
  }
  if (name.empty()) return;
  const bool encoding = SameNoCase(name, "QUOTED-PRINTABLE") || SameNoCase(name, "BASE64") ||
                        SameNoCase(name, "8BIT") || SameNoCase(name, "7BIT");
  prop.params.push_back({encoding ? "ENCODING" : "TYPE", std::string(name)});
}

// "group.NAME;params:value" into `prop`; where the value begins, or npos when no ':' ends the
// parameters. What it finds depends only on the text before the value, so a line that goes on
// afterwards keeps that head. Quotes open and close only inside parameter values; with
// `quotes` false they are dropped but never open, for the lines whose quote is never closed.
std::size_t SplitLine(std::string_view line, VProperty& prop, bool quotes) {
  constexpr std::size_t kNone = std::string_view::npos;
  // Cleared, not replaced, so that the strings keep their capacity.
  prop.group.clear();
  prop.name.clear();
  prop.params.clear();
  prop.value.clear();
  std::size_t i = FindEither(line, ';', ':');
  if (i == kNone) return kNone;
  std::string_view head = Trim(line.substr(0, i));
  if (const std::size_t dot = head.rfind('.'); dot != kNone) {
    prop.group = Trim(head.substr(0, dot));
    head = Trim(head.substr(dot + 1));
  }
  AssignUpper(prop.name, head);
  while (line[i] == ';') {
    const std::size_t nameStart = ++i;
    while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':') ++i;
    const std::string name = WithoutQuotes(line.substr(nameStart, i - nameStart));
    const bool hasValue = i < line.size() && line[i] == '=';
    std::string value;
    if (hasValue) {
      bool quoted = false;
      const std::size_t valueStart = ++i;
      for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = quotes && !quoted;
        else if (!quoted && (c == ';' || c == ':')) break;
      }
      value = WithoutQuotes(line.substr(valueStart, i - valueStart));
    }
    if (i >= line.size()) return kNone;
    AddParam(prop, name, std::move(value), hasValue);
  }
  prop.value = line.substr(i + 1);
  return i + 1;
}

bool ParseLine(std::string_view line, VProperty& prop) {
  return SplitLine(line, prop, true) != std::string_view::npos ||
         SplitLine(line, prop, false) != std::string_view::npos;
}

bool IsMarker(const VProperty& prop, std::string_view name) {
  return prop.name == name && SameNoCase(Trim(prop.value), "VCARD");
}

bool IsCardLine(std::string_view line) {
  VProperty prop;
  return ParseLine(line, prop) && (IsMarker(prop, "BEGIN") || IsMarker(prop, "END"));
}

bool HasEncoding(const VProperty& prop, std::string_view encoding) {
  return std::any_of(prop.params.begin(), prop.params.end(), [&](const VParam& p) {
    return p.name == "ENCODING"sv && SameNoCase(p.value, encoding);
  });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '=' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Any other character set ICU knows; nothing when it knows it not.
bool IcuToUtf8(const std::string& bytes, const std::string& charset, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = static_cast<int32_t>(bytes.size());
  const int32_t need = ucnv_convert("UTF-8", charset.c_str(), nullptr, 0, bytes.data(), size, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.assign(static_cast<std::size_t>(need), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert("UTF-8", charset.c_str(), out.data(), need, bytes.data(), size, &status);
  return U_SUCCESS(status) && IsUtf8(out);
}

// `bytes`, of the character set `charset`, made UTF-8 in place; false when they are not text of
// it. UTF-8 declared is UTF-8 or refused, and so is every value in a card of `utf8Only`; with
// no character set, or one unknown, see UndeclaredToUtf8.
bool ToUtf8(std::string& bytes, std::string_view charset, bool utf8Only) {
  const std::string name = Upper(Trim(charset));
  if (name == "UTF-8" || name == "UTF8") return IsUtf8(bytes);
  if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "ISO_8859-1" || name == "LATIN1" ||
      name == "LATIN-1") {
    bytes = Latin1ToUtf8(bytes);
    return true;
  }
  if (name == "WINDOWS-1252" || name == "CP1252") {
    bytes = Cp1252ToUtf8(bytes);
    return true;
  }
  std::string converted;
  if (!name.empty() && name != "US-ASCII" && bytes.size() < kMaxVCardProperty &&
      IcuToUtf8(bytes, name, converted)) {
    bytes = std::move(converted);
    return true;
  }
  return UndeclaredToUtf8(bytes, utf8Only);
}

// A decoded line break is a text's line break: written as the escape the value keeps.
std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += "\\n";
  }
  return out;
}

// The value as UTF-8 text (or raw base64); CHARSET and a transfer ENCODING, said of bytes
// that are no longer there, are left out. False when the value is not text of its character
// set (see ToUtf8).
bool Decode(VProperty& prop, bool utf8Only) {
  MakeUtf8(prop.group);
  MakeUtf8(prop.name);
  for (VParam& param : prop.params) {
    MakeUtf8(param.name);
    MakeUtf8(param.value);
  }
  if (prop.IsBinary()) {
    std::erase_if(prop.value, IsBlank);
    return true;
  }
  if (HasEncoding(prop, "QUOTED-PRINTABLE")) prop.value = DecodeQuotedPrintable(prop.value);
  if (!ToUtf8(prop.value, prop.Param("CHARSET"), utf8Only)) return false;
  // Most values have no line break to escape.
  if (FindEither(prop.value, '\r', '\n') != std::string::npos)
    prop.value = EscapeLineBreaks(prop.value);
  std::erase_if(prop.params, [](const VParam& p) {
    return p.name == "CHARSET"sv ||
           (p.name == "ENCODING"sv && (SameNoCase(p.value, "QUOTED-PRINTABLE") ||
                                     SameNoCase(p.value, "8BIT") || SameNoCase(p.value, "7BIT")));
  });
  return true;
}

std::size_t Size(const VProperty& prop) {
  std::size_t size = prop.group.size() + prop.name.size() + prop.value.size();
  for (const VParam& param : prop.params) size += param.name.size() + param.value.size();
  return size;
}

}  // namespace

VCardReader::VCardReader(ByteSource source, std::size_t firstLine, bool utf8Only)
    : source_(std::move(source)), utf8Only_(utf8Only), lineNumber_(firstLine - 1) {}

void VCardReader::Fill() {
  buffer_.erase(0, pos_);
  pos_ = 0;
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  const long n = source_(buffer_.data() + old, kChunk);
  buffer_.resize(old + static_cast<std::size_t>(std::max(n, 0L)));
  if (n <= 0) {
    atEnd_ = true;
    error_ = static_cast<int>(n);
  }
}

bool VCardReader::ReadLine(Line& line) {
  line.text.clear();
  line.tooLong = false;
  bool any = false;
  const auto take = [&](std::size_t end) {
    const std::size_t room = kMaxVCardProperty - line.text.size();
    const std::size_t n = end - pos_;
    line.text.append(buffer_, pos_, std::min(n, room));
    if (n > room) line.tooLong = true;
    any = any || n > 0;
    pos_ = end;
  };
  for (;;) {
    // LF first: it ends the lines of nearly every file (CR LF or LF), so that scan is short.
    const std::size_t end = FindEither(buffer_, '\n', '\r', pos_);
    if (end == std::string::npos) {
      take(buffer_.size());
      if (atEnd_) {
        if (!any) return false;
        break;
      }
      Fill();
      continue;
    }
    take(end);
    if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_) {
      Fill();  // is the CR's LF in the next piece?
      continue;
    }
    pos_ = end + (buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n' ? 2 : 1);
    break;
  }
  line.number = ++lineNumber_;
  // A byte-order mark begins the file, or, in files joined one after the other, a line.
  if (line.text.starts_with(kBom)) line.text.erase(0, kBom.size());
  return true;
}

bool VCardReader::TakeLine(Line& line) {
  if (!pendingValid_) return ReadLine(line);
  pendingValid_ = false;
  std::swap(line, pending_);
  return true;
}

bool VCardReader::PeekLine() {
  if (!pendingValid_) pendingValid_ = ReadLine(pending_);
  return pendingValid_;
}

bool VCardReader::NextLogical(Line& line, VProperty& prop, std::size_t& valueAt) {
  valueAt = std::string::npos;
  if (!TakeLine(line)) return false;
  bool headKnown = false, base64 = false, quotedPrintable = false;
  while (PeekLine()) {
    if (!headKnown) {
      // A head read with its quotes holds for the whole line; one read without them may not.
      valueAt = SplitLine(line.text, prop, true);
      headKnown = valueAt != std::string::npos ||
                  SplitLine(line.text, prop, false) != std::string::npos;
      base64 = headKnown && prop.IsBinary();
      quotedPrintable = headKnown && !base64 && HasEncoding(prop, "QUOTED-PRINTABLE");
    }
    const std::string& next = pending_.text;
    std::size_t skip = 0;
    if (quotedPrintable && line.text.ends_with('=') && !IsCardLine(next)) {
      line.text.pop_back();  // a soft line break: the next line goes on whole
    } else if (!next.empty() && IsBlank(next.front())) {
      skip = 1;
    } else if (base64 && next.empty()) {
      pendingValid_ = false;  // vCard 2.1 ends a picture with an empty line
      break;
    } else {
      break;
    }
    if (pending_.tooLong || line.text.size() + next.size() - skip > kMaxVCardProperty) line.tooLong = true;
    else if (!line.tooLong) line.text.append(next, skip);
    pendingValid_ = false;
  }
  return true;
}

bool VCardReader::NextProperty(Line& line, VProperty& prop, bool& parsed) {
  std::size_t valueAt;
  if (!NextLogical(line, prop, valueAt)) return false;
  parsed = true;
  if (valueAt != std::string::npos) prop.value.assign(line.text, valueAt);  // the head is read
  else parsed = ParseLine(line.text, prop);
  return true;
}

VCardReader::Result VCardReader::Next(VCard& card, std::string& problem) {
  // Cleared, not replaced: the caller usually passes the same card, whose room is kept.
  card.line = 0;
  card.version.clear();
  // Its properties are kept for the room of their strings, which the next ones take.
  for (VProperty& p : card.properties) spare_.push_back(std::move(p));
  card.properties.clear();
  problem.clear();
  Line& line = line_;
  VProperty& prop = prop_;
  bool parsed = false;
  if (!beginPending_) {
    do {
      if (!NextProperty(line, prop, parsed)) return Result::End;
    } while (!parsed || !IsMarker(prop, "BEGIN"));
    beginLine_ = line.number;
  }
  beginPending_ = false;
  card.line = beginLine_;
  std::size_t size = 0;
  const auto damaged = [&](std::string why) {
    card.properties.clear();
    if (problem.empty()) problem = std::move(why);
    return Result::Damaged;
  };
  for (;;) {
    if (!NextProperty(line, prop, parsed))
      return damaged(error_ ? "reading failed before END:VCARD" : "no END:VCARD before the end of the input");
    if (!parsed) continue;  // a line without ':' is left out
    if (IsMarker(prop, "BEGIN")) {
      beginPending_ = true;
      beginLine_ = line.number;
      return damaged("BEGIN:VCARD at line " + std::to_string(line.number) + " before END:VCARD");
    }
    if (IsMarker(prop, "END")) return problem.empty() ? Result::Card : damaged({});
    if (!problem.empty()) continue;
    if (line.tooLong) {
      if (prop.IsBinary()) continue;  // a picture too large to keep is dropped
      problem = "line " + std::to_string(line.number) + " holds a property over " + MiBText(kMaxVCardProperty);
      continue;
    }
    // vCard 4.0 is UTF-8 throughout; older versions may be in the writer's character set.
    if (!Decode(prop, utf8Only_ || card.version.starts_with('4'))) {
      problem = "line " + std::to_string(line.number) + ": " + prop.name + " holds bytes that are not UTF-8";
      continue;
    }
    if (prop.name == "VERSION"sv) {
      if (card.version.empty()) card.version = Trim(prop.value);
      continue;
    }
    size += Size(prop);
    if (size > kMaxVCard) {
      problem = "the card is over " + MiBText(kMaxVCard) + " at line " + std::to_string(line.number);
      continue;
    }
    card.properties.push_back(std::move(prop));
    if (!spare_.empty()) {
      prop = std::move(spare_.back());
      spare_.pop_back();
    }
  }
}

}  // namespace tolvane
