// The escapes of vCard values and the look-ups on properties and cards.

#include <algorithm>
#include <array>
#include <utility>

#include "exchange/ascii_case.h"
#include "exchange/vcard.h"

namespace tolvane {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '"')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool VProperty::HasType(std::string_view type) const {
  for (const VParam& param : params) {
    if (!SameNoCase(param.name, "TYPE")) continue;
    std::string_view list = param.value;
    for (;;) {
      const std::size_t comma = list.find(',');
      if (SameNoCase(Trim(list.substr(0, comma)), type)) return true;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  return false;
}

std::string VProperty::Param(std::string_view wanted) const {
  for (const VParam& param : params)
    if (SameNoCase(param.name, wanted)) return param.value;
  return {};
}

bool VProperty::IsBinary() const {
  bool encoded = false;
  for (const VParam& param : params) {
    if (!SameNoCase(param.name, "ENCODING")) continue;
    if (SameNoCase(param.value, "B") || SameNoCase(param.value, "BASE64")) return true;
    encoded = true;
  }
  // A data: URI is binary only where vCard 4.0 puts one, in a picture, a sound or a key, and
  // only when no other ENCODING says how its text is written: a title that begins with
  // "data:" is text.
  const std::string_view n = name;  // compared by length first
  const bool media = n == "PHOTO" || n == "LOGO" || n == "SOUND" || n == "KEY";
  if (encoded || !media || !StartsNoCase(value, "data:")) return false;
  const std::string_view head = std::string_view(value).substr(0, value.find(','));
  return head.size() >= 7 && SameNoCase(head.substr(head.size() - 7), ";base64");
}

const VProperty* VCard::Find(std::string_view name) const {
  for (const VProperty& property : properties)
    if (SameNoCase(property.name, name)) return &property;
  return nullptr;
}

std::string VCard::LabelOf(const VProperty& p) const {
  if (p.group.empty()) return {};
  std::string label;
  for (const VProperty& q : properties)
    if (SameNoCase(q.name, "X-ABLABEL") && q.group == p.group) label = UnescapeText(q.value);
  if (label.starts_with("_$!<") && label.ends_with(">!$_")) label = label.substr(4, label.size() - 8);
  return label;
}

namespace {

// The parts of `value` between the unescaped `separator`s (-1: none), escapes taken out.
// The text between two escapes or separators is copied as one run.
std::vector<std::string> Unescape(std::string_view value, int separator) {
  std::vector<std::string> parts(1);
  if (separator >= 0)
    parts.reserve(std::count(value.begin(), value.end(), static_cast<char>(separator)) + 1);
  std::size_t run = 0;  // where the text not copied yet begins
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      parts.back().append(value.substr(run, i - run));
      const char next = value[++i];
      parts.back() += (next == 'n' || next == 'N') ? '\n' : next;
      run = i + 1;
    } else if (static_cast<unsigned char>(c) == separator) {
      parts.back().append(value.substr(run, i - run));
      parts.emplace_back();
      run = i + 1;
    }
  }
  parts.back().append(value.substr(run));
  return parts;
}

}  // namespace

std::vector<std::string> SplitValue(std::string_view value, char separator) {
  return Unescape(value, static_cast<unsigned char>(separator));
}

std::string UnescapeText(std::string_view value) {
  if (value.find('\\') == std::string_view::npos) return std::string(value);  // most values
  return std::move(Unescape(value, -1).front());
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  AppendEscaped(out, text);
  return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
  // The characters that change, looked up in a table: most of a value is plain text.
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("\\;,\r\n")) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  const auto special = [](char c) { return kSpecial[static_cast<unsigned char>(c)]; };
  // The text between two characters that need an escape is copied as one run.
  for (std::size_t i = 0, run = 0;; ++i) {
    while (i < text.size() && !special(text[i])) ++i;
    out.append(text.substr(run, i - run));
    if (i == text.size()) return;
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      out += '\\';
      out += c;
    }
    run = i + 1;
  }
}

std::string JoinValue(std::span<const std::string> components, char separator) {
  std::string out;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i) out += separator;
    AppendEscaped(out, components[i]);
  }
  return out;
}

}  // namespace tolvane
