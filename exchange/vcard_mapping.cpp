#include "exchange/vcard_mapping.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "exchange/ascii_case.h"
#include "exchange/notes_names.h"
#include "text/kind_names.h"

namespace tolvane {
namespace {

// Telephones are told apart by type: the voice ones (any but a fax, a pager, a modem or a
// text phone) fill phone1 and phone2, the first fax fills fax1.
enum class Pick { Any, Voice, Fax };

struct Slot {
  const char* field;
  const char* property;
  Pick pick = Pick::Any;
  int nth = 0;         // which occurrence of the property, of that pick
  char separator = 0;  // ';' for a structured value, ',' for a list, 0 for one text
  int component = 0;
};

constexpr Slot kPersonSlots[] = {
    {"lastname1", "N", Pick::Any, 0, ';', 0},       {"firstname1", "N", Pick::Any, 0, ';', 1},
    {"nick1", "NICKNAME", Pick::Any, 0, ',', 0},    {"nick2", "NICKNAME", Pick::Any, 0, ',', 1},
    {"nick3", "NICKNAME", Pick::Any, 0, ',', 2},    {"dob1", "BDAY"},
    {"address1", "ADR", Pick::Any, 0, ';', 2},      {"apt1", "ADR", Pick::Any, 0, ';', 1},
    {"city1", "ADR", Pick::Any, 0, ';', 3},         {"state1", "ADR", Pick::Any, 0, ';', 4},
    {"country1", "ADR", Pick::Any, 0, ';', 6},      {"zip1", "ADR", Pick::Any, 0, ';', 5},
    {"phone1", "TEL", Pick::Voice, 0},              {"phone2", "TEL", Pick::Voice, 1},
    {"fax1", "TEL", Pick::Fax, 0},                  {"title1", "TITLE"},
    {"company1", "ORG", Pick::Any, 0, ';', 0},      {"email1", "EMAIL"},
    {"ws1", "URL"},
};
constexpr Slot kCompanySlots[] = {
    {"Name1", "ORG", Pick::Any, 0, ';', 0},    {"address1", "ADR", Pick::Any, 0, ';', 2},
    {"apt1", "ADR", Pick::Any, 0, ';', 1},     {"city1", "ADR", Pick::Any, 0, ';', 3},
    {"state1", "ADR", Pick::Any, 0, ';', 4},   {"country1", "ADR", Pick::Any, 0, ';', 6},
    {"zip1", "ADR", Pick::Any, 0, ';', 5},     {"phone1", "TEL", Pick::Voice, 0},
    {"phone2", "TEL", Pick::Voice, 1},         {"fax1", "TEL", Pick::Fax, 0},
    {"email1", "EMAIL"},                       {"ws1", "URL"},
};
constexpr Slot kSiteSlots[] = {{"Name1", "FN"}, {"Address1", "URL"}};

std::span<const Slot> SlotsOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::Person: return kPersonSlots;
    case RecordKind::Company: return kCompanySlots;
    case RecordKind::Site: break;
  }
  return kSiteSlots;
}

// The number of components a structured value has, which export writes in full.
std::size_t ComponentCount(std::string_view property) {
  if (property == "N") return 5;
  if (property == "ADR") return 7;
  return 1;
}

// How the notes name what has no field of its own.
struct Caption {
  const char* property;
  const char* text;
};
constexpr Caption kCaptions[] = {
    {"TEL", notes_name::kPhone},   {"EMAIL", notes_name::kEmail},       {"ADR", notes_name::kAddress},
    {"URL", notes_name::kWebSite}, {"NICKNAME", notes_name::kNickname}, {"BDAY", "Birthday"},
    {"ANNIVERSARY", "Anniversary"}, {"X-ANNIVERSARY", "Anniversary"},
    {"TITLE", notes_name::kTitle}, {"ROLE", "Role"},          {"ORG", "Organization"},
    {"IMPP", "Messaging"},     {"CATEGORIES", "Categories"}, {"GENDER", "Gender"},
    {"N", notes_name::kName},      {"FN", notes_name::kFullName},       {"PHOTO", "Photo"},
    {"LOGO", "Logo"},          {"SOUND", "Sound"},        {"KEY", "Key"},
    {"GEO", "Position"},       {"TZ", "Time zone"},       {"LANG", "Language"},
    {"RELATED", "Related"},    {"MEMBER", "Member"},      {"LABEL", "Address label"},
    {"MAILER", "Mailer"},      {"AGENT", "Agent"},        {"X-AIM", "AIM"},
    {"X-ICQ", "ICQ"},          {"X-JABBER", "Jabber"},    {"X-SKYPE", "Skype"},
    {"X-MSN", "MSN"},          {"X-YAHOO", "Yahoo"},      {"X-GADUGADU", "Gadu-Gadu"},
};
// The names of the components of structured values, for a part left over.
constexpr const char* kNameParts[] = {notes_name::kLastName, notes_name::kFirstName, "Middle name",
                                      "Name prefix", "Name suffix"};
constexpr const char* kAddressParts[] = {"PO box", "Extended address", "Street", notes_name::kCity,
                                         "Region", "Postal code", notes_name::kCountry};

// Properties about the card rather than the contact, which import leaves out: the card's
// version, maker, revision and identity, and the kind markers read before the fields.
constexpr std::string_view kMetadata[] = {
    "VERSION", "PRODID", "REV", "UID", "KIND", "X-ABSHOWAS", "X-TOLVANE-KIND", "X-ABLABEL",
    "CLIENTPIDMAP", "X-ABUID", "SORT-STRING", "NAME", "PROFILE", "SOURCE", "X-ABADR"};

constexpr std::string_view kDobProperty = "X-TOLVANE-DOB";
constexpr std::string_view kProducer = "-//Tolvane//Tolvane//EN";

bool IsMetadata(std::string_view name) {
  return std::find(std::begin(kMetadata), std::end(kMetadata), name) != std::end(kMetadata);
}

// BDAY and our own X-TOLVANE-DOB fill the same field.
std::string_view CanonicalName(const VProperty& p) {
  return p.name == kDobProperty ? std::string_view("BDAY") : std::string_view(p.name);
}

Pick PickOf(const VProperty& p) {
  if (p.name != "TEL") return Pick::Any;
  if (p.HasType("fax")) return Pick::Fax;
  for (const char* t : {"pager", "modem", "textphone"})
    if (p.HasType(t)) return Pick::Any;  // into the notes, with its type
  return Pick::Voice;
}

char SeparatorOf(std::string_view name) {
  if (name == "N" || name == "ADR" || name == "ORG" || name == "GENDER") return ';';
  if (name == "NICKNAME" || name == "CATEGORIES") return ',';
  return 0;
}

bool IsPreferred(const VProperty& p) { return p.HasType("pref") || p.Param("PREF") == "1"; }

// `text` appended to `out` with its line breaks of any kind as the notes keep them: CR LF.
void AppendNotesText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
}

std::string JoinNonEmpty(std::initializer_list<std::string_view> parts, std::string_view glue) {
  std::string out;
  for (const std::string_view p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += glue;
    out += p;
  }
  return out;
}

// A kind's slots as the look-ups need them, made once: the field of each slot, and the
// properties that the slots name, each once, so that a card's property is matched against
// them once rather than by every slot.
struct SlotIndex {
  std::vector<std::size_t> fields;       // of each slot
  std::vector<int> properties;           // of each slot: its place in `names`
  std::vector<std::string_view> names;

  // The place of `name` in `names`, or -1.
  int PropertyOf(std::string_view name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }
};

SlotIndex MakeSlotIndex(RecordKind kind) {
  SlotIndex index;
  for (const Slot& slot : SlotsOf(kind)) {
    index.fields.push_back(FieldIndex(kind, slot.field));
    if (index.PropertyOf(slot.property) < 0) index.names.push_back(slot.property);
    index.properties.push_back(index.PropertyOf(slot.property));
  }
  return index;
}

const SlotIndex& SlotIndexOf(RecordKind kind) {
  static const SlotIndex kinds[] = {MakeSlotIndex(RecordKind::Person),
                                    MakeSlotIndex(RecordKind::Company),
                                    MakeSlotIndex(RecordKind::Site)};
  return kinds[static_cast<int>(kind) - 1];
}

// One property of the card as import takes it apart, with what the slots look for in it
// worked out once.
struct Occurrence {
  const VProperty* property;
  std::vector<std::string> parts;
  std::uint32_t used = 0;  // bit c: component c went to a field (slots take the first few only)
  int slotProperty = -1;  // the place of its CanonicalName in the SlotIndex, or -1
  Pick pick = Pick::Any;
  bool preferred = false;
};

// `used` has a bit for every component that a slot takes.
constexpr bool ComponentsFitUsed(std::span<const Slot> slots) {
  return std::all_of(slots.begin(), slots.end(), [](const Slot& s) { return s.component < 32; });
}
static_assert(ComponentsFitUsed(kPersonSlots) && ComponentsFitUsed(kCompanySlots) &&
              ComponentsFitUsed(kSiteSlots));

Occurrence OccurrenceOf(const VProperty& p, std::vector<std::string> parts,
                        const SlotIndex& index) {
  return {&p, std::move(parts), 0, index.PropertyOf(CanonicalName(p)), PickOf(p), IsPreferred(p)};
}

// The nth occurrence of one slot property and pick, counting the preferred ones first; or
// nullptr.
Occurrence* NthOccurrence(std::vector<Occurrence>& occurrences, int slotProperty, Pick pick,
                          int nth) {
  if (slotProperty < 0) return nullptr;
  for (const bool preferred : {true, false})
    for (Occurrence& o : occurrences)
      if (o.preferred == preferred && o.slotProperty == slotProperty && o.pick == pick &&
          nth-- == 0)
        return &o;
  return nullptr;
}

std::string CaptionOf(const VCard& card, const VProperty& p) {
  std::string caption = p.name;
  for (const Caption& c : kCaptions)
    if (p.name == c.property) caption = c.text;
  // An Apple label of the same group names it best; else the types, but the obvious ones.
  std::string kind;
  if (!p.group.empty()) {
    for (const VProperty& q : card.properties)
      if (q.name == "X-ABLABEL" && q.group == p.group) kind = UnescapeText(q.value);
    if (kind.starts_with("_$!<") && kind.ends_with(">!$_")) kind = kind.substr(4, kind.size() - 8);
  }
  if (kind.empty()) {
    for (const VParam& param : p.params) {
      if (param.name != "TYPE") continue;
      for (const std::string& t : SplitValue(param.value, ',')) {
        const std::string type = Lower(t);
        if (type == "pref" || type == "internet" || type == "voice" || type == "x400") continue;
        kind += kind.empty() ? type : ", " + type;
      }
    }
  }
  return kind.empty() ? caption : caption + " (" + kind + ")";
}

void AddNotesLine(std::string& notes, std::string_view line) {
  if (!notes.empty()) notes += "\r\n";
  AppendNotesText(notes, line);
}

// What of an occurrence no field took, as notes lines.
void NoteLeftOver(const VCard& card, const Occurrence& o, std::string& notes) {
  const VProperty& p = *o.property;
  if (o.used == 0) {
    std::string text;
    for (const std::string& part : o.parts) {
      if (part.empty()) continue;
      if (!text.empty()) text += ", ";
      text += part;
    }
    if (!text.empty()) AddNotesLine(notes, NotesLine(CaptionOf(card, p), text));
    return;
  }
  for (std::size_t i = 0; i < o.parts.size(); ++i) {
    if ((i < 32 && (o.used >> i & 1)) || o.parts[i].empty()) continue;
    std::string name = CaptionOf(card, p);
    if (p.name == "N" && i < std::size(kNameParts)) name = kNameParts[i];
    if (p.name == "ADR" && i < std::size(kAddressParts)) name = kAddressParts[i];
    if (p.name == "ORG" && i > 0) name = "Department";
    AddNotesLine(notes, NotesLine(name, o.parts[i]));
  }
}

bool NamesEmpty(const VCard& card) {
  const VProperty* n = card.Find("N");
  if (!n) return true;
  for (const std::string& part : SplitValue(n->value, ';'))
    if (!part.empty()) return false;
  return true;
}

std::string FirstPart(const VCard& card, std::string_view name) {
  const VProperty* p = card.Find(name);
  if (!p) return {};
  return SplitValue(p->value, ';').front();
}

// Whether `value` unescaped is `text`; a value without escapes is compared as it stands.
bool UnescapesTo(std::string_view value, std::string_view text) {
  return value.find('\\') == std::string_view::npos ? value == text : UnescapeText(value) == text;
}

RecordKind KindOfCard(const VCard& card) {
  if (const VProperty* k = card.Find("X-TOLVANE-KIND")) {
    if (const KindInfo* named = KindNamed(UnescapeText(k->value))) return named->kind;
  }
  if (const VProperty* k = card.Find("KIND"))
    if (Lower(UnescapeText(k->value)) == "org") return RecordKind::Company;
  if (const VProperty* s = card.Find("X-ABSHOWAS"))
    if (Lower(UnescapeText(s->value)) == "company") return RecordKind::Company;
  if (const VProperty* prodid = card.Find("PRODID"))
    if (UnescapesTo(prodid->value, kProducer)) return RecordKind::Person;
  if (!NamesEmpty(card)) return RecordKind::Person;
  if (!FirstPart(card, "ORG").empty()) return RecordKind::Company;
  if (card.Find("URL")) {
    bool personal = false;
    for (const char* name : {"TEL", "EMAIL", "ADR", "BDAY", "NICKNAME", "TITLE"})
      personal = personal || card.Find(name);
    if (!personal) return RecordKind::Site;
  }
  return RecordKind::Person;
}

// The full name that export writes for a Person, and that import need not keep.
std::string PersonFullName(const Record& r) {
  static const std::size_t first = FieldIndex(RecordKind::Person, "firstname1"),
                           last = FieldIndex(RecordKind::Person, "lastname1");
  static const std::size_t fallbacks[] = {FieldIndex(RecordKind::Person, "nick1"),
                                          FieldIndex(RecordKind::Person, "company1"),
                                          FieldIndex(RecordKind::Person, "email1")};
  std::string name = JoinNonEmpty({r.fields[first], r.fields[last]}, " ");
  for (const std::size_t fallback : fallbacks)
    if (name.empty()) name = r.fields[fallback];
  return name;
}

// Whether the card's FN says nothing that the fields do not say already.
bool FullNameKnown(const std::string& fn, const Record& r, const Occurrence* n) {
  if (fn.empty() || fn == PersonFullName(r)) return true;
  if (!n) return false;
  const auto part = [&](std::size_t i) -> std::string_view {
    return i < n->parts.size() ? std::string_view(n->parts[i]) : std::string_view();
  };
  return fn == JoinNonEmpty({part(3), part(1), part(2), part(0), part(4)}, " ") ||
         fn == JoinNonEmpty({part(1), part(2), part(0)}, " ");
}

}  // namespace

ForeignContact ContactOfCard(const VCard& card) {
  ForeignContact out;
  out.line = card.line;
  Record& r = out.record;
  r.kind = KindOfCard(card);
  r.fields.assign(Kind(r.kind).fields.size(), {});
  const SlotIndex& index = SlotIndexOf(r.kind);

  std::vector<Occurrence> occurrences;
  occurrences.reserve(card.properties.size() + 1);
  std::string fn, notes;
  for (const VProperty& p : card.properties) {
    if (IsMetadata(p.name)) continue;
    if (p.name == "FN") {
      if (fn.empty()) fn = UnescapeText(p.value);
      continue;
    }
    if (p.name == "NOTE") {
      AddNotesLine(notes, UnescapeText(p.value));
      continue;
    }
    if (p.IsBinary()) {
      out.leftOut.push_back(p.name + " left out");
      continue;
    }
    const char separator = SeparatorOf(CanonicalName(p));
    std::vector<std::string> parts;
    if (separator) parts = SplitValue(p.value, separator);
    else parts.push_back(UnescapeText(p.value));  // moved in: a braced list would copy it
    Occurrence o = OccurrenceOf(p, std::move(parts), index);
    // A 4.0 telephone is often a tel: URI; the number is what the field holds.
    if (p.name == "TEL" && StartsNoCase(o.parts.front(), "tel:")) o.parts.front().erase(0, 4);
    occurrences.push_back(std::move(o));
  }
  // A Site's name is its FN, which is also a property like the others then.
  VProperty fnProperty;
  if (r.kind == RecordKind::Site) {
    fnProperty = {"", "FN", {}, EscapeText(fn)};
    occurrences.push_back(OccurrenceOf(fnProperty, {fn}, index));
  }

  const std::span<const Slot> slots = SlotsOf(r.kind);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    const Slot& slot = slots[s];
    Occurrence* o = NthOccurrence(occurrences, index.properties[s], slot.pick, slot.nth);
    const auto c = static_cast<std::size_t>(slot.component);
    if (!o || c >= o->parts.size()) continue;
    r.fields[index.fields[s]] = o->parts[c];
    o->used |= std::uint32_t{1} << c;
  }

  // The full name: a Person's from its names, a Company's from its organization; a Person
  // known by no name but its FN takes that as its last name.
  if (r.kind == RecordKind::Person) {
    static const std::size_t lastField = FieldIndex(RecordKind::Person, "lastname1"),
                             firstField = FieldIndex(RecordKind::Person, "firstname1");
    std::string& last = r.fields[lastField];
    const std::string& first = r.fields[firstField];
    if (!FullNameKnown(fn, r, NthOccurrence(occurrences, index.PropertyOf("N"), Pick::Any, 0))) {
      if (last.empty() && first.empty()) last = fn;
      else AddNotesLine(notes, NotesLine(notes_name::kFullName, fn));
    }
  } else if (r.kind == RecordKind::Company) {
    static const std::size_t nameField = FieldIndex(RecordKind::Company, "Name1");
    std::string& name = r.fields[nameField];
    if (name.empty()) name = fn;
    else if (!fn.empty() && fn != name) AddNotesLine(notes, NotesLine(notes_name::kFullName, fn));
  }
  for (const Occurrence& o : occurrences) NoteLeftOver(card, o, notes);
  r.notes = std::move(notes);
  return out;
}

namespace {

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A date as every vCard reader takes it for BDAY: YYYY-MM-DD or YYYYMMDD.
bool IsDate(std::string_view s) {
  if (s.size() == 8) return IsDigits(s);
  return s.size() == 10 && s[4] == '-' && s[7] == '-' && IsDigits(s.substr(0, 4)) &&
         IsDigits(s.substr(5, 2)) && IsDigits(s.substr(8, 2));
}

// One property that export writes for a kind: the first slot of its occurrence, and which
// field fills which of its components. Made once per kind from the slot table.
struct Outgoing {
  const Slot* slot;
  std::size_t components;
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // (component, field index)
};

std::vector<Outgoing> MakeOutgoing(RecordKind kind) {
  std::vector<Outgoing> outgoing;
  for (const Slot& slot : SlotsOf(kind)) {
    if (std::string_view(slot.property) == "FN") continue;  // a Site's name: written with N
    auto it = std::find_if(outgoing.begin(), outgoing.end(), [&](const Outgoing& o) {
      return std::strcmp(o.slot->property, slot.property) == 0 && o.slot->pick == slot.pick &&
             o.slot->nth == slot.nth;
    });
    if (it == outgoing.end()) {
      outgoing.push_back({&slot, ComponentCount(slot.property), {}});
      it = outgoing.end() - 1;
    }
    it->components = std::max(it->components, static_cast<std::size_t>(slot.component) + 1);
    it->fields.emplace_back(slot.component, FieldIndex(kind, slot.field));
  }
  return outgoing;
}

const std::vector<Outgoing>& OutgoingOf(RecordKind kind) {
  static const std::vector<Outgoing> kinds[] = {MakeOutgoing(RecordKind::Person),
                                                MakeOutgoing(RecordKind::Company),
                                                MakeOutgoing(RecordKind::Site)};
  return kinds[static_cast<int>(kind) - 1];
}

bool Empty(const Outgoing& o, const Record& r) {
  return std::all_of(o.fields.begin(), o.fields.end(),
                     [&](const auto& f) { return r.fields[f.second].empty(); });
}

}  // namespace

VCard CardOfRecord(const Record& r, VCardVersion version) {
  const bool v4 = version == VCardVersion::V4;
  const auto type = [&](const char* t) {
    return VParam{"TYPE", v4 ? Lower(t) : std::string(t)};
  };
  VCard card;
  card.version = v4 ? "4.0" : "3.0";
  card.properties.reserve(16);
  const auto add = [&](std::string name, std::string value, std::vector<VParam> params = {}) {
    card.properties.push_back({"", std::move(name), std::move(params), std::move(value)});
  };
  add("PRODID", std::string(kProducer));
  if (r.kind == RecordKind::Company) {
    if (v4) add("KIND", "org");
    else add("X-ABSHOWAS", "COMPANY");
  }
  if (r.kind == RecordKind::Site) add("X-TOLVANE-KIND", Lower(KindName(r.kind)));

  const std::vector<Outgoing>& outgoing = OutgoingOf(r.kind);
  const std::string& fn =
      r.kind == RecordKind::Person ? PersonFullName(r) : r.fields[FieldIndex(r.kind, "Name1")];
  // N always comes first, even empty; a Company's and a Site's N has no names.
  if (outgoing.empty() || std::string_view(outgoing.front().slot->property) != "N") {
    add("N", ";;;;");
    add("FN", EscapeText(fn));
  }
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < outgoing.size(); ++i) {
    const Outgoing& o = outgoing[i];
    const std::string_view name = o.slot->property;
    // An empty occurrence is written only to keep the place of a later one: an empty first
    // voice telephone before a second.
    bool later = false;
    for (std::size_t j = i + 1; j < outgoing.size(); ++j)
      later = later || (outgoing[j].slot->property == name && outgoing[j].slot->pick == o.slot->pick &&
                        !Empty(outgoing[j], r));
    if (name != "N" && !later && Empty(o, r)) continue;
    parts.assign(o.components, {});
    for (const auto& [component, field] : o.fields) parts[component] = r.fields[field];
    std::vector<VParam> params;
    if (o.slot->pick == Pick::Voice) params.push_back(type("VOICE"));
    if (o.slot->pick == Pick::Fax) params.push_back(type("FAX"));
    if (name == "ADR") params.push_back(type(r.kind == RecordKind::Company ? "WORK" : "HOME"));
    if (name == "EMAIL" && !v4) params.push_back(type("INTERNET"));
    std::string value;
    if (name == "BDAY") {
      const std::string_view dob = parts.front();
      if (IsDate(dob)) add("BDAY", std::string(dob));
      else if (v4) add("BDAY", EscapeText(dob), {{"VALUE", "text"}});
      else add(std::string(kDobProperty), EscapeText(dob));
      continue;
    }
    if (name == "NICKNAME")
      while (!parts.empty() && parts.back().empty()) parts.pop_back();
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k) value += o.slot->separator;
      AppendEscaped(value, parts[k]);
    }
    add(std::string(name), std::move(value), std::move(params));
    if (name == "N") add("FN", EscapeText(fn));
  }
  if (!r.notes.empty()) add("NOTE", EscapeText(r.notes));
  return card;
}

}  // namespace tolvane
