#include "sync/card_record.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

#include "exchange/ascii_case.h"
#include "exchange/cp1252.h"
#include "exchange/import.h"
#include "exchange/notes_form.h"
#include "exchange/vcard_mapping.h"
#include "index/make_label.h"
#include "text/kind_names.h"

namespace tolvane {
namespace {

using Mask = std::uint32_t;  // bit i: field i

std::vector<std::string> LinesOf(const std::string& notes) {
  std::vector<std::string> lines;
  if (notes.empty()) return lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = notes.find("\r\n", at);
    lines.push_back(notes.substr(at, end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

Record Utf8Of(const Record& r) {
  Record out = r;
  for (std::string& value : out.fields) value = Cp1252ToUtf8(value);
  out.notes = Cp1252ToUtf8(out.notes);
  return out;
}

std::optional<Record> Stored(const VCard& card) {
  std::string why;
  return StoredRecord(card, why);
}

Mask Differences(const Record& a, const Record& b) {
  Mask m = 0;
  for (std::size_t i = 0; i < a.fields.size() && i < b.fields.size(); ++i)
    if (a.fields[i] != b.fields[i]) m |= Mask{1} << i;
  return m;
}

// The lines of `a`'s notes that `b`'s do not have, each as often as it is missing.
std::vector<std::string> LinesMissing(const std::string& a, const std::string& b) {
  std::vector<std::string> x = LinesOf(a), y = LinesOf(b), out;
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(out));
  return out;
}

// What a property of a card gives the record: the fields it fills and the notes lines it
// makes, found as what changes when it is left out.
struct PropertyPart {
  Mask fields = 0;
  std::vector<std::string> lines;
};

// The card's kind is pinned for the test, so that leaving out its names does not make it
// another kind.
std::vector<PropertyPart> PartsOfProperties(const VCard& card, const Record& stored) {
  VCard pinned = card;
  pinned.properties.insert(pinned.properties.begin(), {"", "X-TOLVANE-KIND", {}, Lower(KindName(stored.kind))});
  std::vector<PropertyPart> parts;
  for (std::size_t i = 0; i < card.properties.size(); ++i) {
    VCard without = pinned;
    without.properties.erase(without.properties.begin() + static_cast<std::ptrdiff_t>(i + 1));
    const auto r = Stored(without);
    if (r) {
      parts.push_back({Differences(*r, stored), LinesMissing(stored.notes, r->notes)});
      continue;
    }
    // Without it the card holds nothing the file could keep: it is all the contact holds.
    Record none = stored;
    for (std::string& v : none.fields) v.clear();
    parts.push_back({Differences(none, stored), LinesOf(stored.notes)});
  }
  return parts;
}

// The lines of a pool of notes lines, each line taken once.
class LinePool {
 public:
  explicit LinePool(const std::string& notes) {
    for (std::string& line : LinesOf(notes)) ++count_[std::move(line)];
  }
  bool Holds(const std::vector<std::string>& lines) const {
    std::map<std::string, int> need;
    for (const std::string& l : lines) ++need[l];
    return std::all_of(need.begin(), need.end(), [&](const auto& n) {
      const auto it = count_.find(n.first);
      return it != count_.end() && it->second >= n.second;
    });
  }
  // Takes `lines` when the pool holds them all.
  bool Take(const std::vector<std::string>& lines) {
    if (!Holds(lines)) return false;
    for (const std::string& l : lines) --count_[l];
    return true;
  }

 private:
  std::map<std::string, int> count_;
};

bool IsFax(const VProperty& p) { return p.name == "TEL" && p.HasType("fax"); }

// Components of a structured value that no field fills, kept from the server's copy: a
// middle name, a prefix and a suffix; a PO box; a department.
bool KeepsComponent(std::string_view property, std::size_t c) {
  if (property == "N") return c >= 2;
  if (property == "ADR") return c == 0;
  if (property == "ORG") return c >= 1;
  return false;
}

// Our property takes the group, the parameters and the unfilled components of the server's
// property that it replaces.
void TakeOver(VProperty& ours, const VProperty& theirs) {
  ours.group = theirs.group;
  ours.params = theirs.params;
  if (ours.name != "N" && ours.name != "ADR" && ours.name != "ORG") return;
  std::vector<std::string> mine = SplitValue(ours.value, ';');
  const std::vector<std::string> old = SplitValue(theirs.value, ';');
  if (mine.size() < old.size()) mine.resize(old.size());
  for (std::size_t c = 0; c < old.size(); ++c)
    if (KeepsComponent(ours.name, c) && mine[c].empty()) mine[c] = old[c];
  ours.value = JoinValue(mine);
}

// `notes` without the lines that the card's properties make, which come back from them.
std::string WithoutMadeLines(const std::string& notes, const std::string& made) {
  if (made.empty()) return notes;
  if (notes == made) return {};
  if (notes.ends_with("\r\n" + made)) return notes.substr(0, notes.size() - made.size() - 2);
  std::vector<std::string> lines = LinesOf(notes);
  for (const std::string& m : LinesOf(made)) {
    const auto it = std::find(lines.rbegin(), lines.rend(), m);
    if (it != lines.rend()) lines.erase(std::next(it).base());
  }
  return JoinLines(lines);
}

const VProperty* FindIn(const std::vector<VProperty>& props, std::string_view name) {
  for (const VProperty& p : props)
    if (p.name == name) return &p;
  return nullptr;
}

// The card with its NOTE made from `record`'s notes, less what the other properties make.
VCard WithNotes(VCard card, const Record& record, std::size_t notePlace) {
  const auto made = Stored(card);
  const std::string note = WithoutMadeLines(record.notes, made ? made->notes : std::string());
  if (!note.empty()) {
    notePlace = std::min(notePlace, card.properties.size());
    card.properties.insert(card.properties.begin() + static_cast<std::ptrdiff_t>(notePlace),
                           {"", "NOTE", {}, EscapeText(Cp1252ToUtf8(note))});
  }
  return card;
}

}  // namespace

std::optional<VCard> ParseCard(const std::string& text, std::string& why) {
  VCardReader reader(MemorySource(text));
  VCard card;
  if (reader.Next(card, why) != VCardReader::Result::Card) {
    if (why.empty()) why = "it is not a vCard";
    return std::nullopt;
  }
  return card;
}

std::optional<Record> StoredRecord(const VCard& card, std::string& why) {
  return StorableContact(ContactOfCard(card, CardUid::Elsewhere), why);
}

std::string ContactKey(const Record& r) {
  std::string key(1, Kind(r.kind).digit);
  for (const std::string& value : r.fields) key += '\n' + value;
  // A card's UID that an import kept in the notes names the contact; it is not what the
  // contact holds, and the server's copy keeps it in the state instead.
  std::vector<std::string> lines = LinesOf(r.notes);
  std::erase_if(lines, [](const std::string& line) { return ReadUidLine(line).has_value(); });
  std::sort(lines.begin(), lines.end());
  key += '\0';
  for (const std::string& line : lines) key += '\n' + line;
  return key;
}

std::string UidOf(const VCard& card) {
  const VProperty* uid = card.Find("UID");
  return uid ? UnescapeText(uid->value) : std::string();
}

std::string NameOf(const Record& record) { return Cp1252ToUtf8(MakeLabel(record)); }

std::string LabelOfCard(const VCard& card) { return MakeLabel(ContactOfCard(card, CardUid::Elsewhere).record); }

std::string NewCardText(const Record& record, const std::string& uid) {
  VCard card = CardOfRecord(Utf8Of(record), VCardVersion::V3);
  for (VProperty& p : card.properties)
    if (p.name == "UID") p.value = EscapeText(uid);
  return WriteCard(card, VCardVersion::V3);
}

VCard MergedCard(const VCard& server, const Record& record) {
  const VCardVersion version = server.version == "4.0" ? VCardVersion::V4 : VCardVersion::V3;
  const auto before = Stored(server);
  // The card keeps the server's UID: it is the card's name there.
  VCard ours = CardOfRecord(Utf8Of(record), version);
  std::erase_if(ours.properties, [](const VProperty& p) { return p.name == "UID"; });
  const auto oursStored = Stored(ours);
  if (!before || !oursStored) return ours;  // nothing of the server's can be told apart

  const std::vector<PropertyPart> theirParts = PartsOfProperties(server, *before);
  const std::vector<PropertyPart> ourParts = PartsOfProperties(ours, *oursStored);
  const bool kindChanged = before->kind != record.kind;
  // The fields to write, grown until every property that fills one of them is replaced.
  Mask write = kindChanged ? ~Mask{0} : Differences(*before, record);
  std::vector<bool> drop(server.properties.size()), take(ours.properties.size()), fromLine(ours.properties.size());
  // The notes lines that stand for the server's properties are those properties: one whose
  // lines the notes still hold stays as it is, one whose lines were edited or deleted goes
  // (a field's property is then written from the record), and a line that no property of the
  // server makes (a new one, or an edited one) becomes ours.
  LinePool pool(record.notes);
  // A field's property may also make lines that another property makes without it (the third
  // telephone that becomes Phone 2): it is tested against all the lines first.
  for (std::size_t i = 0; i < drop.size(); ++i)
    if (theirParts[i].fields != 0 && !pool.Holds(theirParts[i].lines)) write |= theirParts[i].fields;
  for (std::size_t i = 0; i < drop.size(); ++i) {
    const PropertyPart& p = theirParts[i];
    if (p.fields == 0 && !p.lines.empty() && server.properties[i].name != "NOTE" && !pool.Take(p.lines)) drop[i] = true;
  }
  for (Mask last = ~write; last != write;) {
    last = write;
    for (std::size_t i = 0; i < drop.size(); ++i)
      if (theirParts[i].fields & write) drop[i] = true, write |= theirParts[i].fields;
    for (std::size_t i = 0; i < take.size(); ++i)
      if (ourParts[i].fields & write) take[i] = true, write |= ourParts[i].fields;
  }
  for (std::size_t i = 0; i < take.size(); ++i) {
    const PropertyPart& p = ourParts[i];
    if (p.fields == 0 && !p.lines.empty() && ours.properties[i].name != "NOTE" && pool.Take(p.lines))
      take[i] = fromLine[i] = true;
  }
  // The full name follows the names, and the names go with it: each alone fills no field when
  // the other is there, so neither would be replaced for a name that changed. The kind
  // markers and the notes are ours to write.
  const VProperty* ourFn = FindIn(ours.properties, "FN");
  const VCard beforeOurs = CardOfRecord(Utf8Of(*before), version);
  const VProperty* oldFn = FindIn(beforeOurs.properties, "FN");
  const bool newName = kindChanged || (ourFn && oldFn && ourFn->value != oldFn->value);
  for (std::size_t i = 0; i < drop.size(); ++i) {
    const std::string& name = server.properties[i].name;
    if (name == "NOTE" || ((name == "FN" || name == "N") && newName) ||
        (kindChanged && (name == "KIND" || name == "X-ABSHOWAS" || name == "X-TOLVANE-KIND")))
      drop[i] = true;
  }
  for (std::size_t i = 0; i < take.size(); ++i) {
    const std::string& name = ours.properties[i].name;
    if (((name == "FN" || name == "N") && newName) ||
        (kindChanged && (name == "KIND" || name == "X-ABSHOWAS" || name == "X-TOLVANE-KIND")))
      take[i] = true;
    if (name == "NOTE" || name == "PRODID") take[i] = false;
  }

  VCard merged;
  merged.version = server.version;
  std::size_t place = std::string::npos, notePlace = std::string::npos;
  std::vector<bool> pairedTheirs(server.properties.size());
  for (std::size_t i = 0; i < server.properties.size(); ++i) {
    const VProperty& p = server.properties[i];
    if (!drop[i]) {
      merged.properties.push_back(p);
      continue;
    }
    if (p.name == "NOTE") notePlace = std::min(notePlace, merged.properties.size());
    else place = std::min(place, merged.properties.size());
  }
  std::vector<VProperty> added;
  for (std::size_t i = 0; i < ours.properties.size(); ++i) {
    if (!take[i]) continue;
    VProperty p = ours.properties[i];
    // A property written from a notes line is as the line says; one written from a field keeps
    // what the server's had beyond the field.
    for (std::size_t j = 0; j < server.properties.size() && !fromLine[i]; ++j) {
      const VProperty& q = server.properties[j];
      if (!drop[j] || pairedTheirs[j] || theirParts[j].fields == 0 || q.name != p.name || IsFax(q) != IsFax(p))
        continue;
      pairedTheirs[j] = true;
      TakeOver(p, q);
      break;
    }
    added.push_back(std::move(p));
  }
  place = std::min(place, merged.properties.size());
  merged.properties.insert(merged.properties.begin() + static_cast<std::ptrdiff_t>(place),
                           added.begin(), added.end());
  if (notePlace != std::string::npos && notePlace >= place) notePlace += added.size();
  VCard result = WithNotes(merged, record, notePlace);
  const auto check = Stored(result);
  if (check && check->kind == record.kind && check->fields == record.fields &&
      ContactKey(*check) == ContactKey(record))
    return result;

  // The parts kept did not give our fields back: every property that fills a field is ours,
  // and so is every property that a card holds once at most, when ours has it.
  const auto once = [&](const std::string& name) {
    static constexpr const char* kOnce[] = {"N", "FN", "BDAY", "KIND", "GENDER", "ANNIVERSARY",
                                            "X-ABSHOWAS", "X-TOLVANE-KIND", "X-TOLVANE-DOB"};
    return std::any_of(std::begin(kOnce), std::end(kOnce), [&](const char* n) { return name == n; }) &&
           FindIn(ours.properties, name);
  };
  VCard plain;
  plain.version = server.version;
  LinePool left(record.notes);
  for (std::size_t i = 0; i < server.properties.size(); ++i) {
    const std::string& name = server.properties[i].name;
    const PropertyPart& p = theirParts[i];
    if (p.fields == 0 && name != "NOTE" && name != "FN" && name != "PRODID" && !once(name) &&
        (p.lines.empty() || left.Take(p.lines)))
      plain.properties.push_back(server.properties[i]);
  }
  for (std::size_t i = 0; i < ours.properties.size(); ++i) {
    const PropertyPart& p = ourParts[i];
    if (ours.properties[i].name != "NOTE" && (p.fields != 0 || p.lines.empty() || left.Take(p.lines)))
      plain.properties.push_back(ours.properties[i]);
  }
  return WithNotes(plain, record, plain.properties.size());
}

std::string CardText(const VCard& card) {
  return WriteCard(card, card.version == "4.0" ? VCardVersion::V4 : VCardVersion::V3);
}

}  // namespace tolvane
