#include "exchange/notes_form.h"

#include <algorithm>
#include <iterator>

#include "exchange/notes_names.h"

namespace tolvane {
namespace {

using namespace notes_name;

// Every caption of the form. A caption names one property; ANNIVERSARY's is also vCard 3.0's
// X-ANNIVERSARY, which reads into it. The captions are words that a line of a user's own notes
// is not likely to begin with when it means something else ("Geo position", not "Position").
constexpr NotesCaption kCaptions[] = {
    {kPhone, "TEL"},
    {kEmail, "EMAIL"},
    {kAddress, "ADR"},
    {kWebSite, "URL"},
    {kNickname, "NICKNAME"},
    {"Birthday", "BDAY"},
    {"Anniversary", "ANNIVERSARY"},
    {kTitle, "TITLE"},
    {"Role", "ROLE"},
    {"Organization", "ORG"},
    {"Messaging", "IMPP"},
    {"Categories", "CATEGORIES"},
    {"Gender", "GENDER"},
    {"Name parts", "N"},
    {kFullName, "FN"},
    {"Photo", "PHOTO"},
    {"Logo", "LOGO"},
    {"Sound", "SOUND"},
    {"Public key", "KEY"},
    {"Geo position", "GEO"},
    {"Time zone", "TZ"},
    {"Language", "LANG"},
    {"Related", "RELATED"},
    {"Group member", "MEMBER"},
    {"Address label", "LABEL"},
    {"Mailer", "MAILER"},
    {"Agent", "AGENT"},
    {"Calendar", "CALURI"},
    {"Calendar address", "CALADRURI"},
    {"Free/busy", "FBURL"},
    {"Access class", "CLASS"},
    {"AIM", "X-AIM"},
    {"ICQ", "X-ICQ"},
    {"Jabber", "X-JABBER"},
    {"Skype", "X-SKYPE"},
    {"MSN", "X-MSN"},
    {"Yahoo", "X-YAHOO"},
    {"Gadu-Gadu", "X-GADUGADU"},
    // The parts of N, ADR and ORG that our fields leave over: the others go into fields.
    {"Middle name", "N", 2},
    {"Name prefix", "N", 3},
    {"Name suffix", "N", 4},
    {"PO box", "ADR", 0},
    {"Department", "ORG", 1},
};

// Type words of TEL, EMAIL, ADR, URL and IMPP in vCard 2.1, 3.0 and 4.0, and those that
// phones and Google write.
constexpr std::string_view kTypeWords[] = {
    "home", "work", "cell", "mobile", "fax", "pager", "voice", "text", "video", "textphone",
    "modem", "car", "isdn", "bbs", "msg", "pcs", "pref", "internet", "x400", "intl", "dom",
    "postal", "parcel", "main", "other", "iphone", "personal", "business",
    // RELATED's
    "contact", "acquaintance", "friend", "met", "co-worker", "colleague", "co-resident",
    "neighbor", "child", "parent", "sibling", "spouse", "kin", "muse", "crush", "date",
    "sweetheart", "me", "agent", "emergency"};

constexpr char kTypesCaption[] = "Types";
constexpr std::string_view kFieldsWithKinds[] = {"Phone 1", "Phone 2", "Fax", "E-mail", "Web site",
                                                 "Address", "Organization"};

bool IsXName(std::string_view name) {
  if (name.size() < 3 || (name[0] != 'X' && name[0] != 'x') || name[1] != '-') return false;
  return std::all_of(name.begin() + 2, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// A value's text as the notes write it: a backslash doubled, a line break "\n", and with a
// separator, that separator escaped.
void AppendEscaped(std::string& out, std::string_view text, char separator) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      if (separator && c == separator) out += '\\';
      out += c;
    }
  }
}

// The parts of a value: split on each separator not escaped, one blank after a separator
// taken off, the escapes taken out.
std::vector<std::string> SplitParts(std::string_view value, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (separator && c == separator) {
      parts.emplace_back();
      if (i + 1 < value.size() && value[i + 1] == ' ') ++i;
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// "work, cell, Büro" as kinds.
ValueKinds KindsOf(std::string_view items) {
  ValueKinds kinds;
  for (std::string& item : SplitParts(items, ',')) {
    if (IsTypeWord(item)) {
      std::transform(item.begin(), item.end(), item.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
      kinds.types.push_back(std::move(item));
    } else {
      if (!kinds.label.empty()) kinds.label += ", ";
      kinds.label += item;
    }
  }
  return kinds;
}

// A label cannot hold the marks that end its brackets or its line's caption.
std::string LabelText(std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    const bool endsCaption = c == ':' && i + 1 < label.size() && label[i + 1] == ' ';
    out += c == '(' || c == ')' || c == ';' || c == '\r' || c == '\n' || endsCaption ? ' ' : c;
  }
  return out;
}

void AppendKinds(std::string& out, const ValueKinds& kinds) {
  if (kinds.empty()) return;
  out += " (";
  bool first = true;
  for (const std::string& t : kinds.types) {
    if (!first) out += ", ";
    out += t;
    first = false;
  }
  if (!kinds.label.empty()) {
    if (!first) out += ", ";
    out += LabelText(kinds.label);
  }
  out += ')';
}

// "Phone (work)" as its caption and kinds; false when the brackets do not close it.
bool SplitCaption(std::string_view head, std::string_view& caption, ValueKinds& kinds) {
  const std::size_t open = head.find(" (");
  if (open == std::string_view::npos) {
    caption = head;
    return true;
  }
  if (!head.ends_with(')') || head.size() == open + 3) return false;
  caption = head.substr(0, open);
  kinds = KindsOf(head.substr(open + 2, head.size() - open - 3));
  return true;
}

}  // namespace

const char* CaptionOfProperty(std::string_view property) {
  for (const NotesCaption& c : kCaptions)
    if (c.component < 0 && property == c.property) return c.caption;
  return property == "X-ANNIVERSARY" ? "Anniversary" : nullptr;
}

const char* CaptionOfPart(std::string_view property, std::size_t component) {
  for (const NotesCaption& c : kCaptions)
    if (c.component >= 0 && property == c.property &&
        (component == static_cast<std::size_t>(c.component) ||
         (property == "ORG" && component > static_cast<std::size_t>(c.component))))
      return c.caption;
  return nullptr;
}

const NotesCaption* FindNotesCaption(std::string_view caption) {
  for (const NotesCaption& c : kCaptions)
    if (caption == c.caption) return &c;
  return nullptr;
}

char SeparatorOfProperty(std::string_view name) {
  if (name == "N" || name == "ADR" || name == "ORG" || name == "GENDER") return ';';
  if (name == "NICKNAME" || name == "CATEGORIES") return ',';
  return 0;
}

bool IsTypeWord(std::string_view word) {
  return std::any_of(std::begin(kTypeWords), std::end(kTypeWords), [&](std::string_view t) {
    return std::equal(t.begin(), t.end(), word.begin(), word.end(), [](char a, char b) {
      return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
    });
  });
}

std::optional<NotesProperty> ReadNotesProperty(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view caption;
  NotesProperty out;
  if (!SplitCaption(line.substr(0, colon), caption, out.kinds)) return std::nullopt;
  if (const NotesCaption* c = FindNotesCaption(caption)) {
    out.property = c->property;
    out.component = c->component;
  } else if (IsXName(caption)) {
    out.property = caption;
  } else {
    return std::nullopt;
  }
  const std::string_view value = line.substr(colon + 2);
  out.parts = SplitParts(value, out.component < 0 ? SeparatorOfProperty(out.property) : 0);
  return out;
}

std::string NotesPropertyLine(std::string_view caption, const ValueKinds& kinds,
                              std::span<const std::string> parts, char separator) {
  std::string line(caption);
  AppendKinds(line, kinds);
  line += ": ";
  std::size_t count = parts.size();
  if (separator == ';')
    while (count > 1 && parts[count - 1].empty()) --count;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) (line += separator) += ' ';
    AppendEscaped(line, parts[i], separator);
  }
  return line;
}

std::string TypesLine(std::span<const FieldKinds> fields) {
  std::string line;
  for (const FieldKinds& f : fields) {
    if (f.kinds.empty()) continue;
    line += line.empty() ? std::string(kTypesCaption) + ": " : "; ";
    line += f.field;
    AppendKinds(line, f.kinds);
  }
  return line;
}

std::optional<std::vector<FieldKinds>> ReadTypesLine(std::string_view line) {
  const std::string head = std::string(kTypesCaption) + ": ";
  if (!line.starts_with(head)) return std::nullopt;
  line.remove_prefix(head.size());
  std::vector<FieldKinds> out;
  while (!line.empty()) {
    const std::size_t end = line.find("; ");
    const std::string_view entry = line.substr(0, end);
    std::string_view field;
    ValueKinds kinds;
    if (!SplitCaption(entry, field, kinds) || kinds.empty() ||
        std::find(std::begin(kFieldsWithKinds), std::end(kFieldsWithKinds), field) ==
            std::end(kFieldsWithKinds))
      return std::nullopt;
    out.push_back({std::string(field), std::move(kinds)});
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 2);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string ContinuationLine(std::string_view fieldName, std::size_t number, std::string_view text) {
  return std::string(fieldName) + " line " + std::to_string(number) + ": " + std::string(text);
}

std::optional<Continuation> ReadContinuationLine(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view head = line.substr(0, colon);
  const std::size_t word = head.rfind(" line ");
  if (word == std::string_view::npos || word == 0 || word + 6 == head.size()) return std::nullopt;
  const std::string_view number = head.substr(word + 6);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return Continuation{std::string(head.substr(0, word)), std::string(line.substr(colon + 2))};
}

std::optional<std::string> ReadUidLine(std::string_view line) {
  const std::string head = std::string(kUidCaption) + ": ";
  if (!line.starts_with(head) || line.size() == head.size()) return std::nullopt;
  return std::string(line.substr(head.size()));
}

std::string UidLine(std::string_view uid) { return std::string(kUidCaption) + ": " + std::string(uid); }

}  // namespace tolvane
