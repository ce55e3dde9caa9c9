#include "exchange/vcard_mapping.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "exchange/ascii_case.h"
#include "exchange/dates.h"
#include "exchange/notes_form.h"
#include "exchange/notes_names.h"
#include "contacts/hash.h"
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

// The kinds of a property as the notes keep them: its types but those every such value has
// (a voice telephone, an Internet e-mail address), a preference, and its Apple label.
ValueKinds KindsOf(const VCard& card, const VProperty& p) {
  ValueKinds kinds;
  const auto add = [&](std::string type) {
    if ((p.name == "TEL" && type == "voice") || (p.name == "EMAIL" && type == "internet")) return;
    if (std::find(kinds.types.begin(), kinds.types.end(), type) == kinds.types.end())
      kinds.types.push_back(std::move(type));
  };
  for (const VParam& param : p.params)
    if (param.name == "TYPE")
      for (const std::string& t : SplitValue(param.value, ',')) {
        if (t.empty()) continue;
        if (IsTypeWord(t)) add(Lower(t));
        else kinds.label += kinds.label.empty() ? t : ", " + t;
      }
  if (p.Param("PREF") == "1") add("pref");
  const std::string label = card.LabelOf(p);
  if (!label.empty()) kinds.label = label;
  return kinds;
}

// The caption of a property's value, or of one part of it.
std::string CaptionOf(const VProperty& p, std::size_t part = SIZE_MAX) {
  if (part != SIZE_MAX)
    if (const char* caption = CaptionOfPart(p.name, part)) return caption;
  const char* caption = CaptionOfProperty(p.name);
  return caption ? caption : p.name;
}

void AddNotesLine(std::string& notes, std::string_view line) {
  if (!notes.empty()) notes += "\r\n";
  AppendNotesText(notes, line);
}

// What of an occurrence no field took, as notes lines: the whole value in one line, or each
// part left over in its own.
void NoteLeftOver(const VCard& card, const Occurrence& o, std::string& notes) {
  const VProperty& p = *o.property;
  if (o.used == 0) {
    if (std::all_of(o.parts.begin(), o.parts.end(), [](const std::string& s) { return s.empty(); }))
      return;
    AddNotesLine(notes, NotesPropertyLine(CaptionOf(p), KindsOf(card, p), o.parts,
                                          SeparatorOfProperty(CanonicalName(p))));
    return;
  }
  for (std::size_t i = 0; i < o.parts.size(); ++i) {
    if ((i < 32 && (o.used >> i & 1)) || o.parts[i].empty()) continue;
    const std::string part[] = {o.parts[i]};
    const char separator = CaptionOfPart(p.name, i) ? 0 : SeparatorOfProperty(CanonicalName(p));
    AddNotesLine(notes, NotesPropertyLine(CaptionOf(p, i), {}, part, separator));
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

// Each field that the Types line names: the slot that fills it, by its property and pick.
struct FieldOfKinds {
  const char* field;  // its name in the Types line
  const char* property;
  Pick pick;
  int nth;
};
constexpr FieldOfKinds kFieldsOfKinds[] = {
    {"Phone 1", "TEL", Pick::Voice, 0}, {"Phone 2", "TEL", Pick::Voice, 1},
    {"Fax", "TEL", Pick::Fax, 0},       {"E-mail", "EMAIL", Pick::Any, 0},
    {"Web site", "URL", Pick::Any, 0},  {"Address", "ADR", Pick::Any, 0},
    {"Organization", "ORG", Pick::Any, 0},
};

// The type that export gives an address or a telephone of the kind when the record says
// none: a person's are at home, a company's at work.
const char* DefaultPlaceType(RecordKind kind) { return kind == RecordKind::Company ? "work" : "home"; }

// The kinds of the values that went to fields, but those that export writes anyway.
std::vector<FieldKinds> FieldKindsOf(const VCard& card, RecordKind kind, std::vector<Occurrence>& occurrences) {
  const SlotIndex& index = SlotIndexOf(kind);
  std::vector<FieldKinds> out;
  for (const FieldOfKinds& f : kFieldsOfKinds) {
    const Occurrence* o = NthOccurrence(occurrences, index.PropertyOf(f.property), f.pick, f.nth);
    if (!o || o->used == 0) continue;
    ValueKinds kinds = KindsOf(card, *o->property);
    auto& types = kinds.types;
    if (f.pick == Pick::Fax) std::erase(types, std::string("fax"));
    const bool placed = std::string_view(f.property) == "ADR" || f.pick == Pick::Voice;
    if (placed && types.size() == 1 && types[0] == DefaultPlaceType(kind)) types.clear();
    if (!kinds.empty()) out.push_back({f.field, std::move(kinds)});
  }
  return out;
}

}  // namespace

FieldProperty PropertyOfField(RecordKind kind, std::size_t field) {
  const Slot& slot = SlotsOf(kind)[field];
  return {slot.property, slot.separator ? slot.component : -1, slot.pick == Pick::Fax};
}

ForeignContact ContactOfCard(const VCard& card, CardUid where) {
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
    const char separator = SeparatorOfProperty(CanonicalName(p));
    std::vector<std::string> parts;
    if (separator) parts = SplitValue(p.value, separator);
    else parts.push_back(UnescapeText(p.value));  // moved in: a braced list would copy it
    // A date of birth as other programs write it ("1990-7-4", "--0704") in the one form;
    // our own X-TOLVANE-DOB and a 4.0 text are the user's words.
    if (p.name == "BDAY" && !SameNoCase(p.Param("VALUE"), "text")) parts.front() = NormalizedDate(parts.front());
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
  const std::string types = TypesLine(FieldKindsOf(card, r.kind, occurrences));
  if (!types.empty()) AddNotesLine(notes, types);
  r.notes = std::move(notes);
  // A card's UID stays with its record (DropMadeUid takes out the one export made).
  if (const VProperty* uid = where == CardUid::InNotes ? card.Find("UID") : nullptr) {
    const std::string value = UnescapeText(uid->value);
    if (!value.empty()) AddNotesLine(r.notes, UidLine(value));
  }
  return out;
}

namespace {

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A day of the year without a year, as our files keep it: --MM-DD.
bool IsYearless(std::string_view s) { return s.size() == 7 && s.starts_with("--") && NormalizedDate(s) == s; }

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

// The notes of a record as export reads them: the kinds of the fields' values, the UID, the
// lines that stand for properties, and the user's own text, which goes out as NOTE.
struct RecordNotes {
  std::vector<FieldKinds> fieldKinds;
  std::optional<std::string> uid;
  std::vector<NotesProperty> properties;
  std::vector<Continuation> continued;
  std::string note;

  const ValueKinds& KindsOf(const Slot& slot) const {
    static const ValueKinds none;
    if (fieldKinds.empty()) return none;
    for (const FieldOfKinds& f : kFieldsOfKinds) {
      if (std::string_view(f.property) != slot.property || f.pick != slot.pick || f.nth != slot.nth) continue;
      for (const FieldKinds& k : fieldKinds)
        if (k.field == f.field) return k.kinds;
    }
    return none;
  }
};

// The field of `kind` that the notes call `name` ("Address": address1), or npos.
std::size_t FieldNamed(RecordKind kind, std::string_view name) {
  for (std::size_t i = 0; i < Kind(kind).fields.size(); ++i)
    if (name == NotesNameOfField(kind, i)) return i;
  return std::string::npos;
}

RecordNotes ReadRecordNotes(RecordKind kind, std::string_view text) {
  RecordNotes out;
  const auto fieldNamed = [&](const std::string& name) { return FieldNamed(kind, name) != std::string::npos; };
  std::size_t plainLines = 0;
  if (text.empty()) return out;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("\r\n", at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (auto kinds = ReadTypesLine(line)) {
      for (FieldKinds& k : *kinds) out.fieldKinds.push_back(std::move(k));
    } else if (auto uid = out.uid ? std::nullopt : ReadUidLine(line)) {
      out.uid = std::move(uid);
    } else if (auto property = ReadNotesProperty(line)) {
      out.properties.push_back(std::move(*property));
    } else if (auto more = ReadContinuationLine(line); more && fieldNamed(more->fieldName)) {
      out.continued.push_back(std::move(*more));
    } else {
      if (plainLines++) out.note += "\r\n";
      out.note += line;
    }
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  return out;
}

// The properties whose value is a URI in vCard 4.0, written without the escapes of text.
bool IsUriValued(std::string_view name) {
  for (const char* uri : {"URL", "IMPP", "SOURCE", "MEMBER", "RELATED", "FBURL", "CALURI",
                          "CALADRURI", "GEO", "PHOTO", "LOGO", "SOUND"})
    if (name == uri) return true;
  return false;
}

// A URI as a 4.0 value: as it stands, but a backslash, which no URI holds, and a line break
// escaped, so that the value reads back as it was.
void AppendUri(std::string& out, std::string_view uri) {
  for (const char c : uri) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
}

// A part of N, ADR or ORG, a name of a Company or a Site, or a fourth nick name, put into the
// first property of its name, which is made when the card has none.
void AddToFirst(VCard& card, const NotesProperty& p) {
  VProperty* first = nullptr;
  for (VProperty& q : card.properties)
    if (q.name == p.property) {
      first = &q;
      break;
    }
  if (!first) {
    card.properties.push_back({"", p.property, {}, ""});
    first = &card.properties.back();
  }
  const char separator = SeparatorOfProperty(p.property);
  if (p.component < 0 && p.property == "N") {
    first->value = JoinValue(p.parts, separator);
    return;
  }
  std::vector<std::string> parts = SplitValue(first->value, separator);
  if (p.property == "NICKNAME") {
    if (parts.size() < 3) parts.resize(3);
    parts.insert(parts.end(), p.parts.begin(), p.parts.end());
  } else {
    // A department follows the parts before it; the other parts have their places.
    const std::size_t place = p.property == "ORG" ? std::max<std::size_t>(parts.size(), 1)
                                                  : static_cast<std::size_t>(p.component);
    if (parts.size() <= place) parts.resize(place + 1);
    std::string& part = parts[place];
    part += part.empty() ? p.parts.front() : "," + p.parts.front();
  }
  first->value = JoinValue(parts, separator);
}

bool Empty(const Outgoing& o, const Record& r) {
  return std::all_of(o.fields.begin(), o.fields.end(),
                     [&](const auto& f) { return r.fields[f.second].empty(); });
}

}  // namespace

VCard CardOfRecord(const Record& r, VCardVersion version, MadeUid madeUid) {
  const bool v4 = version == VCardVersion::V4;
  const RecordNotes notes = ReadRecordNotes(r.kind, r.notes);
  // A value's further lines go back into it.
  Record joined;
  if (!notes.continued.empty()) {
    joined = r;
    for (const Continuation& more : notes.continued)
      (joined.fields[FieldNamed(r.kind, more.fieldName)] += '\n') += more.text;
  }
  const Record& fields = notes.continued.empty() ? r : joined;
  VCard card;
  card.version = v4 ? "4.0" : "3.0";
  card.properties.reserve(16 + notes.properties.size());
  int groups = 0;
  const auto add = [&](std::string name, std::string value, std::vector<VParam> params = {}) {
    card.properties.push_back({"", std::move(name), std::move(params), std::move(value)});
  };
  // A property with its kinds: the types as TYPE parameters (a 4.0 preference as PREF=1),
  // an Apple label as the X-ABLabel of a group of its own.
  // The types export gives a value by itself (a voice telephone, an address at home), as
  // each version spells them; at most two.
  struct Defaults {
    const char* types[2] = {};
    void Add(const char* type) { types[types[0] ? 1 : 0] = type; }
  };
  const auto addKinds = [&](std::string name, std::string value, const ValueKinds& kinds, Defaults defaults) {
    std::vector<VParam> params;
    params.reserve(2 + kinds.types.size());
    const auto addType = [&](std::string_view t) {
      for (const VParam& q : params)
        if (q.name == "TYPE" && SameNoCase(q.value, t)) return;
      params.push_back({"TYPE", v4 ? Lower(t) : Upper(t)});
    };
    for (const char* t : defaults.types)
      if (t) addType(t);
    bool pref = false;
    for (const std::string& t : kinds.types) {
      if (t == "pref" && v4) pref = true;
      else addType(t);
    }
    if (pref) params.push_back({"PREF", "1"});
    add(std::move(name), std::move(value), std::move(params));
    if (!kinds.label.empty()) {
      const std::string group = "item" + std::to_string(++groups);
      card.properties.back().group = group;
      card.properties.push_back({group, "X-ABLabel", {}, EscapeText(kinds.label)});
    }
  };
  add("PRODID", std::string(kProducer));
  if (notes.uid) add("UID", EscapeText(*notes.uid));
  else if (madeUid == MadeUid::Write) add("UID", EscapeText(RecordUid(r)));
  if (r.kind == RecordKind::Company) {
    if (v4) add("KIND", "org");
    else add("X-ABSHOWAS", "COMPANY");
  }
  if (r.kind == RecordKind::Site) add("X-TOLVANE-KIND", Lower(KindName(r.kind)));

  const std::vector<Outgoing>& outgoing = OutgoingOf(r.kind);
  std::string fn =
      r.kind == RecordKind::Person ? PersonFullName(fields) : fields.fields[FieldIndex(r.kind, "Name1")];
  for (const NotesProperty& p : notes.properties)
    if (p.property == "FN") fn = p.parts.front();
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
                        !Empty(outgoing[j], fields));
    if (name != "N" && !later && Empty(o, fields)) continue;
    parts.assign(o.components, {});
    for (const auto& [component, field] : o.fields) parts[component] = fields.fields[field];
    if (name == "BDAY") {
      const std::string_view dob = parts.front();
      if (IsDate(dob)) add("BDAY", std::string(dob));
      // vCard 4.0 writes a day without a year --MMDD (RFC 6350), 3.0 as ISO 8601 does.
      else if (IsYearless(dob)) add("BDAY", v4 ? "--" + std::string(dob.substr(2, 2)) + std::string(dob.substr(5)) : std::string(dob));
      else if (v4) add("BDAY", EscapeText(dob), {{"VALUE", "text"}});
      else add(std::string(kDobProperty), EscapeText(dob));
      continue;
    }
    if (name == "NICKNAME")
      while (!parts.empty() && parts.back().empty()) parts.pop_back();
    std::string value;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k) value += o.slot->separator;
      if (name == "URL" && v4) AppendUri(value, parts[k]);
      else AppendEscaped(value, parts[k]);
    }
    const ValueKinds& kinds = notes.KindsOf(*o.slot);
    const bool typed = std::any_of(kinds.types.begin(), kinds.types.end(),
                                   [](const std::string& t) { return t != "pref"; });
    Defaults defaults;
    if (o.slot->pick == Pick::Voice && !typed) defaults = {{"voice", DefaultPlaceType(r.kind)}};
    if (o.slot->pick == Pick::Fax) defaults.Add("fax");
    if (name == "ADR" && !typed) defaults.Add(DefaultPlaceType(r.kind));
    if (name == "EMAIL" && !v4) defaults.Add("internet");
    addKinds(std::string(name), std::move(value), kinds, defaults);
    if (name == "N") add("FN", EscapeText(fn));
  }
  for (const NotesProperty& p : notes.properties) {
    if (p.property == "FN") continue;
    if (p.component >= 0 || (p.property == "NICKNAME" && card.Find("NICKNAME")) ||
        (p.property == "N" && r.kind != RecordKind::Person)) {
      AddToFirst(card, p);
      continue;
    }
    std::string name = p.property;
    if (name == "ANNIVERSARY" && !v4) name = "X-ANNIVERSARY";
    const char separator = SeparatorOfProperty(name);
    std::string value;
    if (separator) value = JoinValue(p.parts, separator);
    else if (v4 && IsUriValued(name)) AppendUri(value, p.parts.front());
    else value = EscapeText(p.parts.front());
    addKinds(std::move(name), std::move(value), p.kinds, Defaults{});
  }
  if (!notes.note.empty()) add("NOTE", EscapeText(notes.note));
  return card;
}

void DropMadeUid(Record& r) {
  for (std::size_t at = 0; at < r.notes.size();) {
    const std::size_t end = std::min(r.notes.find("\r\n", at), r.notes.size());
    const auto uid = ReadUidLine(std::string_view(r.notes).substr(at, end - at));
    if (!uid) {
      at = end + 2;
      continue;
    }
    // The line and the line end before it, or after it for the first line.
    const std::size_t from = at == 0 ? 0 : at - 2, to = at == 0 ? std::min(end + 2, r.notes.size()) : end;
    const std::string line = r.notes.substr(from, to - from);
    r.notes.erase(from, to - from);
    if (*uid != RecordUid(r)) r.notes.insert(from, line);
    return;
  }
}

std::string RecordUid(const Record& r) {
  // Two 64-bit hashes of "1\nfield\n...\nfield\0notes" in one pass: FNV-1a's step taken over 8
  // bytes at a time, little-endian on every machine (the bytes after the last 8 of a piece in
  // one word with their count in its top byte), from two offset bases, each mixed at the end so
  // that every bit of the bytes reaches every bit of the UID.
  constexpr std::uint64_t kPrime = 0x100000001b3ULL;
  std::uint64_t h[2] = {Fnv1a64(""), Fnv1a64("uid\n")};
  const auto step = [&](std::uint64_t word) {
    h[0] = (h[0] ^ word) * kPrime;
    h[1] = (h[1] ^ word) * kPrime;
  };
  const auto feed = [&](std::string_view bytes) {
    const auto word = [&](std::size_t at, std::size_t count) {
      std::uint64_t w = 0;
      for (std::size_t b = count; b-- > 0;) w = w << 8 | static_cast<unsigned char>(bytes[at + b]);
      return w;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) step(word(i, 8));
    const std::size_t rest = bytes.size() - i;
    step(word(i, rest) | std::uint64_t{rest} << 56 | std::uint64_t{1} << 63);
  };
  feed(std::string_view(&Kind(r.kind).digit, 1));
  for (const std::string& value : r.fields) {
    feed("\n");
    feed(value);
  }
  feed(std::string_view("\0", 1));
  feed(r.notes);
  for (std::uint64_t& x : h) {  // the finalizer of MurmurHash3
    x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
    x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
  }
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(h[0]),
                static_cast<unsigned long long>(h[1]));
  // A UUID of version 8 (made by its own rule, RFC 9562) and of the RFC's variant.
  hex[12] = '8';
  hex[16] = "89ab"[hex[16] % 4];
  const std::string_view x(hex, 32);
  std::string uid = "urn:uuid:";
  for (const auto& [at, length] : {std::pair{0, 8}, {8, 4}, {12, 4}, {16, 4}, {20, 12}}) {
    if (at) uid += '-';
    uid += x.substr(at, length);
  }
  return uid;
}

}  // namespace tolvane
