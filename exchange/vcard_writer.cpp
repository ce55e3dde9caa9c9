// The strict vCard writer: one logical line per property, folded at 75 octets.

#include "exchange/vcard.h"

#include "exchange/ascii_case.h"

namespace tolvane {
namespace {

constexpr std::size_t kFold = 75;  // octets of a line, its line end left out

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The line, folded: every continuation starts with a space counted in its 75 octets, and no
// fold falls inside a UTF-8 character (unless the bytes there are no UTF-8 at all).
void PutLine(std::string& out, std::string_view line) {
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

std::string ParamValue(std::string_view value) {
  std::string out;
  for (const char c : value)
    if (c != '"' && !IsLineBreak(c)) out += c;
  if (out.find_first_of(":;,") != std::string::npos) out = '"' + out + '"';
  return out;
}

std::string PropertyLine(const VProperty& prop, const std::string& name) {
  std::string line;
  if (!prop.group.empty()) line += prop.group + '.';
  line += name;
  for (const VParam& param : prop.params) line += ';' + param.name + '=' + ParamValue(param.value);
  line += ':';
  const bool binary = prop.IsBinary();
  for (std::size_t i = 0; i < prop.value.size(); ++i) {
    const char c = prop.value[i];
    if (!IsLineBreak(c)) {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < prop.value.size() && prop.value[i + 1] == '\n') ++i;
    if (!binary) line += "\\n";
  }
  return line;
}

}  // namespace

std::string WriteCard(const VCard& card, VCardVersion version) {
  std::string out;
  PutLine(out, "BEGIN:VCARD");
  PutLine(out, version == VCardVersion::V3 ? "VERSION:3.0" : "VERSION:4.0");
  if (!card.Find("N")) PutLine(out, "N:;;;;");
  if (!card.Find("FN")) PutLine(out, "FN:");
  for (const VProperty& prop : card.properties) {
    const std::string name = Upper(prop.name);
    if (name != "VERSION" && name != "BEGIN" && name != "END") PutLine(out, PropertyLine(prop, name));
  }
  PutLine(out, "END:VCARD");
  return out;
}

}  // namespace tolvane
