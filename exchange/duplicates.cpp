#include "exchange/duplicates.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <string_view>

#include "contacts/record_format.h"
#include "exchange/ascii_case.h"
#include "exchange/notes_emails.h"
#include "exchange/notes_form.h"
#include "exchange/notes_names.h"
#include "exchange/vcard_mapping.h"
#include "index/collation.h"

namespace tolvane {
namespace {

constexpr std::size_t kFewestPhoneDigits = 6;
constexpr std::size_t kLongestCountryCode = 3;

// The records of one group: each record points towards the first of its group.
class Groups {
 public:
  explicit Groups(std::size_t n) : up_(n) { std::iota(up_.begin(), up_.end(), 0); }
  std::size_t Top(std::size_t i) {
    while (up_[i] != i) i = up_[i] = up_[up_[i]];
    return i;
  }
  void Join(std::size_t a, std::size_t b) {
    a = Top(a), b = Top(b);
    if (a != b) up_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::size_t> up_;
};

// The keys that make records the same, each standing for the kind digit, what it is and its
// text, with the first record that has it.
class Keys {
 public:
  explicit Keys(Groups& groups) : groups_(groups) {}
  void Add(std::size_t i, char kind, char what, std::string_view text) {
    if (text.empty()) return;
    const auto [at, added] = first_.try_emplace(Key(kind, what, text), i);
    if (!added) groups_.Join(at->second, i);
  }
  // The first record with that key, if any.
  const std::size_t* Find(char kind, char what, std::string_view text) const {
    const auto at = first_.find(Key(kind, what, text));
    return at == first_.end() ? nullptr : &at->second;
  }

 private:
  static std::string Key(char kind, char what, std::string_view text) {
    return std::string{kind, what}.append(text);
  }
  Groups& groups_;
  std::map<std::string, std::size_t> first_;
};

constexpr char kEmailKey = 'e', kNameKey = 'n', kNationalKey = 'p', kInternationalKey = 'i';

std::string_view FieldOf(const Record& r, const char* name) {
  const std::size_t f = FieldIndex(r.kind, name);
  return f < r.fields.size() ? std::string_view(r.fields[f]) : std::string_view();
}

std::string NameOf(const Record& r) {
  if (r.kind != RecordKind::Person) return std::string(FieldOf(r, "Name1"));
  return std::string(FieldOf(r, "lastname1")).append(" ").append(FieldOf(r, "firstname1"));
}

std::vector<std::string_view> LinesOf(std::string_view notes) {
  std::vector<std::string_view> lines;
  if (notes.empty()) return lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = notes.find(kLineEnd, at);
    lines.push_back(notes.substr(at, end - at));
    if (end == std::string_view::npos) return lines;
    at = end + kLineEnd.size();
  }
}

// The fields that go into the notes as one line: a kind's address parts together, every
// other field alone.
std::vector<std::vector<std::size_t>> UnitsOf(RecordKind kind) {
  std::vector<std::vector<std::size_t>> units;
  std::vector<std::size_t> address;
  for (std::size_t f = 0; f < Kind(kind).fields.size(); ++f) {
    if (std::strcmp(PropertyOfField(kind, f).property, "ADR") == 0)
      address.push_back(f);
    else
      units.push_back({f});
  }
  if (!address.empty()) units.push_back(std::move(address));
  return units;
}

bool EmptyIn(const Record& r, const std::vector<std::size_t>& unit) {
  return std::all_of(unit.begin(), unit.end(), [&](std::size_t f) { return r.fields[f].empty(); });
}

// The notes line of the values of `unit` in `r`, as the notes form writes what a card holds
// beyond our fields: phones, e-mail addresses, web sites and addresses by their captions, the
// other fields by their notes names.
std::string LineOf(const Record& r, const std::vector<std::size_t>& unit) {
  const FieldProperty first = PropertyOfField(r.kind, unit[0]);
  const std::string_view property = first.property;
  if (property == "ADR") {
    std::vector<std::string> parts;
    for (std::size_t f : unit) {
      const auto part = static_cast<std::size_t>(PropertyOfField(r.kind, f).component);
      if (parts.size() <= part) parts.resize(part + 1);
      parts[part] = r.fields[f];
    }
    return NotesPropertyLine(CaptionOfProperty(property), {}, parts, ';');
  }
  const std::string& value = r.fields[unit[0]];
  if (property == "TEL" || property == "EMAIL" || property == "URL") {
    ValueKinds kinds;
    if (first.fax) kinds.types.push_back("fax");
    return NotesPropertyLine(CaptionOfProperty(property), kinds, std::span(&value, 1), 0);
  }
  return NotesLine(NotesNameOfField(Kind(r.kind).fields[unit[0]]), value);
}

// A notes line that speaks of its own record's card or fields.
bool OwnCardLine(std::string_view line) {
  return ReadUidLine(line).has_value() || ReadTypesLine(line).has_value();
}

}  // namespace

PhoneKey PhoneKeyOf(std::string_view phone) {
  PhoneKey key;
  const std::size_t start = phone.find_first_not_of(' ');
  key.international = start != std::string_view::npos && phone[start] == '+';
  for (char c : phone)
    if (c >= '0' && c <= '9') key.digits += c;
  if (!key.international && key.digits.starts_with("00")) {
    key.international = true;
    key.digits.erase(0, 2);
  } else if (!key.international && key.digits.starts_with('0')) {
    key.digits.erase(0, 1);  // the trunk prefix
  }
  if (key.digits.size() < kFewestPhoneDigits) key.digits.clear();
  return key;
}

std::string NameKeyOf(std::string_view name) {
  // Letters and digits weigh more than any space, mark or symbol on the first level.
  const std::uint8_t lightest = PrimaryOf('0').weight[0];
  std::string key;
  for (unsigned char c : name) {
    const PrimaryWeights& w = PrimaryOf(c);
    if (w.count > 0 && w.weight[0] >= lightest)
      key.append(reinterpret_cast<const char*>(w.weight), w.count);
  }
  return key;
}

std::vector<std::vector<std::size_t>> FindDuplicates(std::span<const std::optional<Record>> records) {
  Groups groups(records.size());
  Keys keys(groups);
  std::vector<std::pair<std::size_t, std::string>> international;  // record, digits
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i]) continue;
    const Record& r = *records[i];
    const char kind = Kind(r.kind).digit;
    keys.Add(i, kind, kNameKey, NameKeyOf(NameOf(r)));
    if (r.kind == RecordKind::Site) continue;
    keys.Add(i, kind, kEmailKey, Lower(FieldOf(r, "email1")));
    for (const std::string& email : NotesEmails(r.notes)) keys.Add(i, kind, kEmailKey, Lower(email));
    for (const char* field : {"phone1", "phone2"}) {
      PhoneKey phone = PhoneKeyOf(FieldOf(r, field));
      keys.Add(i, kind, phone.international ? kInternationalKey : kNationalKey, phone.digits);
      if (phone.international && !phone.digits.empty()) international.emplace_back(i, std::move(phone.digits));
    }
  }
  // An international number is a national one with its country code in front.
  for (const auto& [i, digits] : international) {
    const char kind = Kind(records[i]->kind).digit;
    for (std::size_t code = 1; code <= kLongestCountryCode; ++code) {
      if (digits.size() < code + kFewestPhoneDigits) break;
      if (const std::size_t* other = keys.Find(kind, kNationalKey, std::string_view(digits).substr(code)))
        groups.Join(i, *other);
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> byTop;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i]) byTop[groups.Top(i)].push_back(i + 1);
  std::vector<std::vector<std::size_t>> out;
  for (auto& [top, members] : byTop)
    if (members.size() > 1) out.push_back(std::move(members));
  return out;
}

Record MergeRecords(std::span<const Record> records) {
  Record merged = records.front();
  const auto units = UnitsOf(merged.kind);
  for (const auto& unit : units) {
    if (!EmptyIn(merged, unit)) continue;
    for (const Record& r : records.subspan(1)) {
      if (EmptyIn(r, unit)) continue;
      for (std::size_t f : unit) merged.fields[f] = r.fields[f];
      break;
    }
  }
  std::set<std::string, std::less<>> held;  // the lines the record says already
  for (const auto& unit : units)
    if (!EmptyIn(merged, unit)) held.insert(LineOf(merged, unit));
  for (std::string_view line : LinesOf(merged.notes)) held.emplace(line);
  auto add = [&](std::string_view line) {
    if (!held.emplace(line).second) return;
    if (!merged.notes.empty()) merged.notes += kLineEnd;
    merged.notes += line;
  };
  for (const Record& r : records.subspan(1)) {
    for (const auto& unit : units)
      if (!EmptyIn(r, unit)) add(LineOf(r, unit));
    for (std::string_view line : LinesOf(r.notes))
      if (!OwnCardLine(line)) add(line);
  }
  return merged;
}

}  // namespace tolvane
