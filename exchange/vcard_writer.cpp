// The strict vCard writer: one logical line per property, folded at 75 octets.

#include "exchange/vcard.h"

#include <algorithm>

#include "contacts/byte_scan.h"
#include "exchange/ascii_case.h"

namespace tolvane {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string ParamValue(std::string_view value) {
  std::string out;
  for (const char c : value)
    if (c != '"' && !IsLineBreak(c)) out += c;
  if (out.find_first_of(":;,") != std::string::npos) out = '"' + out + '"';
  return out;
}

// The property as one line, into `line`, its name in upper case. A value's line breaks are
// its only characters that change; the text between them is copied as one run.
void PropertyLine(std::string& line, const VProperty& prop) {
  line.clear();
  if (!prop.group.empty()) line.append(prop.group).append(1, '.');
  for (const char c : prop.name) line += AsciiUpper(c);
  for (const VParam& param : prop.params) line.append(1, ';').append(param.name).append(1, '=').append(ParamValue(param.value));
  line += ':';
  const bool binary = prop.IsBinary();
  const std::string_view value = prop.value;
  for (std::size_t i = 0, run = 0;; ++i) {
    i = std::min(FindEither(value, '\r', '\n', i), value.size());
    line.append(value.substr(run, i - run));
    if (i == value.size()) return;
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    if (!binary) line += "\\n";
    run = i + 1;
  }
}

bool IsWrittenOnItsOwn(const VProperty& prop) {
  return SameNoCase(prop.name, "VERSION") || SameNoCase(prop.name, "BEGIN") || SameNoCase(prop.name, "END");
}

}  // namespace

void AppendFoldedLine(std::string& out, std::string_view line) {
  constexpr std::size_t kFold = 75;  // octets of a line, its line end left out
  const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80; };
  std::size_t room = kFold;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && continuation(cut)) --cut;
    if (cut == 0) cut = room;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kFold - 1;
  }
  out.append(line);
  out += "\r\n";
}

std::string WriteCard(const VCard& card, VCardVersion version) {
  std::string out;
  AppendFoldedLine(out, "BEGIN:VCARD");
  AppendFoldedLine(out, version == VCardVersion::V3 ? "VERSION:3.0" : "VERSION:4.0");
  if (!card.Find("N")) AppendFoldedLine(out, "N:;;;;");
  if (!card.Find("FN")) AppendFoldedLine(out, "FN:");
  std::string line;  // one buffer for every property's line
  for (const VProperty& prop : card.properties) {
    if (IsWrittenOnItsOwn(prop)) continue;
    PropertyLine(line, prop);
    AppendFoldedLine(out, line);
  }
  AppendFoldedLine(out, "END:VCARD");
  return out;
}

}  // namespace tolvane
