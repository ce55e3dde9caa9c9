#include "exchange/csv_contacts.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "exchange/cp1252.h"
#include "exchange/csv_layouts.h"
#include "exchange/dates.h"
#include "exchange/csv_text_mark.h"
#include "exchange/notes_names.h"
#include "exchange/vcard_mapping.h"
#include "text/kind_names.h"

namespace tolvane {
namespace {

enum class Role : unsigned char {
  Other,      // no field of ours: the notes
  Kind,       // our layout's kind column
  Field,      // the column's own field of ours
  Notes,      // the row's own notes
  Phone,      // phones, faxes, e-mail addresses and web pages fill our fields in their order;
  Fax,        // the ones left over go to the notes
  Email,
  Web,
  Display,    // a display name: the person's name when the row has no other
  Formatted,  // a whole address in one value: the street's when the row has none
  BirthYear,
  BirthMonth,
  BirthDay,
  Label,      // the type of a numbered group ("Phone 1 - Type"): kept with its group in the notes
  Card,       // a column of a layout read as a vCard (csv_layouts.h)
};
constexpr int kLists = 4;  // Phone to Web
constexpr const char* kListFields[kLists][2] = {{"phone1", "phone2"}, {"fax1"}, {"email1"}, {"ws1"}};

enum Layout { kOurs, kOurNames, kGoogle, kThunderbird, kOutlook, kNone };

struct Mapping {
  const char* header;
  Role role;
  const char* field = "";
};

// Google Contacts, the older header and the newer one. Numbered columns besides these
// ("E-mail 2 - Value", "Phone 3 - Type") are read by their pattern.
constexpr Mapping kGoogleColumns[] = {
    {"Given Name", Role::Field, "firstname1"},
    {"First Name", Role::Field, "firstname1"},
    {"Family Name", Role::Field, "lastname1"},
    {"Last Name", Role::Field, "lastname1"},
    {"Name", Role::Display},
    {"Nickname", Role::Field, "nick1"},
    {"Birthday", Role::Field, "dob1"},
    {"Notes", Role::Notes},
    {"Organization 1 - Name", Role::Field, "company1"},
    {"Organization Name", Role::Field, "company1"},
    {"Organization 1 - Title", Role::Field, "title1"},
    {"Organization Title", Role::Field, "title1"},
    {"Address 1 - Formatted", Role::Formatted},
    {"Address 1 - Street", Role::Field, "address1"},
    {"Address 1 - Extended Address", Role::Field, "apt1"},
    {"Address 1 - City", Role::Field, "city1"},
    {"Address 1 - Region", Role::Field, "state1"},
    {"Address 1 - Postal Code", Role::Field, "zip1"},
    {"Address 1 - Country", Role::Field, "country1"},
};

constexpr Mapping kThunderbirdColumns[] = {
    {"First Name", Role::Field, "firstname1"},
    {"Last Name", Role::Field, "lastname1"},
    {"Display Name", Role::Display},
    {"Nickname", Role::Field, "nick1"},
    {"Primary Email", Role::Email},
    {"Secondary Email", Role::Email},
    {"Work Phone", Role::Phone},
    {"Home Phone", Role::Phone},
    {"Fax Number", Role::Fax},
    {"Mobile Number", Role::Phone},
    {"Home Address", Role::Field, "address1"},
    {"Home Address 2", Role::Field, "apt1"},
    {"Home City", Role::Field, "city1"},
    {"Home State", Role::Field, "state1"},
    {"Home ZipCode", Role::Field, "zip1"},
    {"Home Country", Role::Field, "country1"},
    {"Job Title", Role::Field, "title1"},
    {"Organization", Role::Field, "company1"},
    {"Web Page 1", Role::Web},
    {"Web Page 2", Role::Web},
    {"Birth Year", Role::BirthYear},
    {"Birth Month", Role::BirthMonth},
    {"Birth Day", Role::BirthDay},
    {"Notes", Role::Notes},
};

// The header of our layout's column that names each row's kind.
constexpr char kKindColumn[] = "Kind";

// Kind, every field name of the kinds once in the kinds' order, notes1.
const std::vector<std::string>& OurColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> names{kKindColumn};
    for (const KindInfo& kind : Kinds())
      for (const char* name : kind.fields)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    names.emplace_back(kNotesName);
    return names;
  }();
  return columns;
}

struct Meaning {
  Role role = Role::Other;
  std::string field = {};
};

Meaning OurMeaning(const std::string& header) {
  if (header == kKindColumn) return {Role::Kind};
  if (header == kNotesName) return {Role::Notes};
  const std::vector<std::string>& ours = OurColumns();
  if (std::find(ours.begin() + 1, ours.end() - 1, header) != ours.end() - 1) return {Role::Field, header};
  return {};
}

Meaning TableMeaning(std::span<const Mapping> table, const std::string& header) {
  for (const Mapping& m : table)
    if (header == m.header) return {m.role, m.field};
  return {};
}

// "Phone 2" of "Phone 2 - Value", with the part after the dash; an empty group for others.
std::pair<std::string_view, std::string_view> Numbered(std::string_view header) {
  const std::size_t dash = header.find(" - ");
  const std::string_view group = header.substr(0, dash);
  const std::size_t space = group.rfind(' ');
  if (dash == std::string_view::npos || space == std::string_view::npos || space + 1 == group.size() ||
      !std::all_of(group.begin() + space + 1, group.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return {group, header.substr(dash + 3)};
}

Meaning GoogleMeaning(const std::string& header) {
  const Meaning listed = TableMeaning(kGoogleColumns, header);
  const auto [group, part] = Numbered(header);
  if (listed.role != Role::Other || group.empty()) return listed;
  if (part == "Type" || part == "Label") return {Role::Label};
  if (part != "Value") return {};
  const std::string_view base = group.substr(0, group.rfind(' '));
  if (base == "E-mail") return {Role::Email};
  if (base == "Phone") return {Role::Phone};
  if (base == "Website") return {Role::Web};
  return {};
}

Meaning MeaningIn(int layout, const std::string& header) {
  switch (layout) {
    case kOurs:
    case kOurNames: return OurMeaning(header);
    case kGoogle: return GoogleMeaning(header);
    case kThunderbird: return TableMeaning(kThunderbirdColumns, header);
    case kOutlook: return ColumnNamed(OutlookLayout(), header) >= 0 ? Meaning{Role::Card} : Meaning{};
    default: return {};
  }
}

// Our layout when there is a Kind column; else the layout that knows most of the columns.
int LayoutOf(const std::vector<std::string>& names) {
  if (std::find(names.begin(), names.end(), kKindColumn) != names.end()) return kOurs;
  int best = kNone;
  std::size_t most = 0;
  for (int layout : {kOurNames, kGoogle, kThunderbird, kOutlook}) {
    const auto known = std::count_if(names.begin(), names.end(), [&](const std::string& name) {
      return MeaningIn(layout, name).role != Role::Other;
    });
    if (static_cast<std::size_t>(known) > most) {
      most = static_cast<std::size_t>(known);
      best = layout;
    }
  }
  return best;
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first));
}

bool SameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool MentionsFax(std::string_view label) {
  for (std::size_t i = 0; i + 3 <= label.size(); ++i)
    if (SameLetters(label.substr(i, 3), "fax")) return true;
  return false;
}

// Google puts several values of one type in one column, separated by " ::: ".
std::vector<std::string> Values(const std::string& value) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = value.find(" ::: ", from)) != std::string::npos; from = at + 5)
    parts.push_back(Trim(std::string_view(value).substr(from, at - from)));
  parts.push_back(Trim(std::string_view(value).substr(from)));
  std::erase(parts, std::string());
  return parts;
}

// Line ends of every kind become the CR LF that joins the lines of our notes.
void AppendLines(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
}

}  // namespace

std::string CsvHeader() { return CsvRow(OurColumns()); }

std::string CsvContactRow(const Record& record) {
  const std::vector<std::string>& columns = OurColumns();
  std::vector<std::string> row(columns.size());
  row.front() = KindName(record.kind);
  const auto& names = Kind(record.kind).fields;
  for (std::size_t i = 0; i < names.size() && i < record.fields.size(); ++i)
    row[std::find(columns.begin(), columns.end(), names[i]) - columns.begin()] = MarkedAsText(record.fields[i]);
  row.back() = MarkedAsText(record.notes);
  return CsvRow(row);
}

// What one row says, sorted by where it goes, before its kind is chosen.
struct CsvContactReader::Draft {
  struct Entry {
    std::size_t column = 0;
    std::string value;  // empty: none
  };
  std::vector<std::pair<std::string, Entry>> fields;  // by our field name, each once
  std::vector<Entry> notes;                           // "Header: value" lines
  std::vector<Entry> lists[kLists];                   // Role::Phone to Role::Web
  std::vector<Entry> labels;
  Entry kind, own, display, formatted, birth[3];

  // A row of blanks, or of types alone, is no contact.
  bool Empty() const {
    return fields.empty() && notes.empty() && kind.value.empty() && own.value.empty() &&
           display.value.empty() && formatted.value.empty() &&
           std::all_of(std::begin(lists), std::end(lists), [](const auto& l) { return l.empty(); }) &&
           std::all_of(std::begin(birth), std::end(birth), [](const Entry& e) { return e.value.empty(); });
  }
  const std::string& Value(std::string_view field) const {
    static const std::string none;
    for (const auto& [name, entry] : fields)
      if (name == field) return entry.value;
    return none;
  }
  // A field holds one value; a second one for it goes to the notes.
  void Put(std::string_view field, Entry entry) {
    if (Value(field).empty()) {
      fields.emplace_back(field, std::move(entry));
    } else {
      notes.push_back(std::move(entry));
    }
  }
  void Set(Entry& slot, Entry entry) {
    if (slot.value.empty()) {
      slot = std::move(entry);
    } else {
      notes.push_back(std::move(entry));
    }
  }
  Entry Take(std::string_view field) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it->first != field) continue;
      Entry entry = std::move(it->second);
      fields.erase(it);
      return entry;
    }
    return {};
  }
};

CsvContactReader::CsvContactReader(ByteSource source, bool utf8Only)
    : rows_(std::move(source)), utf8Only_(utf8Only) {}

bool CsvContactReader::HeaderKnown() const { return headerRead_ && layout_ != kNone; }

bool CsvContactReader::RepeatsHeader(const std::vector<std::string>& row) const {
  return row.size() == columns_.size() &&
         std::equal(row.begin(), row.end(), columns_.begin(),
                    [](const std::string& value, const Column& c) { return value == c.header; });
}

void CsvContactReader::ReadHeader(const std::vector<std::string>& names) {
  layout_ = LayoutOf(names);
  columns_.clear();
  for (const std::string& name : names) {
    Meaning meaning = MeaningIn(layout_, name);
    columns_.push_back({name, static_cast<unsigned char>(meaning.role), std::move(meaning.field)});
    if (layout_ == kOutlook) columns_.back().card = ColumnNamed(OutlookLayout(), name);
  }
  if (layout_ != kGoogle) return;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view group = Numbered(names[i]).first;
    for (std::size_t j = 0; j < names.size() && !group.empty(); ++j)
      if (static_cast<Role>(columns_[j].role) == Role::Label && Numbered(names[j]).first == group)
        columns_[i].label = j;
  }
}

std::string CsvContactReader::Header(std::size_t column) const {
  if (column < columns_.size() && !columns_[column].header.empty()) return columns_[column].header;
  return "Column " + std::to_string(column + 1);
}

void CsvContactReader::Sort(const std::vector<std::string>& row, Draft& draft) const {
  const bool exact = layout_ == kOurs || layout_ == kOurNames;
  for (std::size_t i = 0; i < row.size(); ++i) {
    Draft::Entry entry{i, layout_ == kOurs      ? WithoutTextMark(row[i])
                          : exact               ? row[i]
                          : layout_ == kGoogle ? WithoutTextMarkBeforeFormula(Trim(row[i]))
                                                : Trim(row[i])};
    if (entry.value.empty()) continue;
    const Column* column = i < columns_.size() ? &columns_[i] : nullptr;
    Role role = column ? static_cast<Role>(column->role) : Role::Other;
    if (role == Role::Phone && column->label != std::string::npos && column->label < row.size() &&
        MentionsFax(row[column->label]))
      role = Role::Fax;
    switch (role) {
      case Role::Field: draft.Put(column->field, std::move(entry)); break;
      case Role::Phone:
      case Role::Fax:
      case Role::Email:
      case Role::Web:
        for (std::string& value : Values(entry.value))
          draft.lists[static_cast<int>(role) - static_cast<int>(Role::Phone)].push_back({i, std::move(value)});
        break;
      case Role::Kind: draft.Set(draft.kind, std::move(entry)); break;
      case Role::Notes: draft.Set(draft.own, std::move(entry)); break;
      case Role::Display: draft.Set(draft.display, std::move(entry)); break;
      case Role::Formatted: draft.Set(draft.formatted, std::move(entry)); break;
      case Role::BirthYear:
      case Role::BirthMonth:
      case Role::BirthDay:
        draft.Set(draft.birth[static_cast<int>(role) - static_cast<int>(Role::BirthYear)], std::move(entry));
        break;
      case Role::Label: draft.labels.push_back(std::move(entry)); break;
      case Role::Card:  // read by FromCard instead
      case Role::Other: draft.notes.push_back(std::move(entry)); break;
    }
  }
}

CsvContactReader::Result CsvContactReader::Convert(Draft& draft, ForeignContact& contact,
                                                  std::string& problem) const {
  const std::string at = "line " + std::to_string(rows_.line()) + ": ";
  if (layout_ == kNone) {
    problem = at + "no column of the header row is known (our own layout has a Kind column; "
                   "Google Contacts, Outlook and Thunderbird files are known by theirs)";
    return Result::Damaged;
  }
  RecordKind kind = RecordKind::Person;
  if (layout_ == kOurs) {
    const KindInfo* named = KindNamed(draft.kind.value);
    if (!named) {
      problem = at + (draft.kind.value.empty() ? std::string("the row has no kind")
                                               : "unknown kind \"" + draft.kind.value + "\"") +
                " (" + KindNamesListed() + ")";
      return Result::Damaged;
    }
    kind = named->kind;
  }

  for (int list = 0; list < kLists; ++list)
    for (std::size_t j = 0; j < draft.lists[list].size(); ++j) {
      const char* field = j < 2 ? kListFields[list][j] : nullptr;
      if (field) {
        draft.Put(field, std::move(draft.lists[list][j]));
      } else {
        draft.notes.push_back(std::move(draft.lists[list][j]));
      }
    }
  const Draft::Entry* birth = std::find_if(std::begin(draft.birth), std::end(draft.birth),
                                           [](const Draft::Entry& e) { return !e.value.empty(); });
  if (birth != std::end(draft.birth)) {
    const auto& [year, month, day] = draft.birth;
    draft.Put("dob1", {birth->column, DateOfParts(year.value, month.value, day.value)});
  }
  for (auto& [field, entry] : draft.fields)
    if (field == "dob1" && layout_ != kOurNames) entry.value = NormalizedDate(entry.value);
  // A display name that only repeats the names, or the organization, says nothing more.
  const std::string first = draft.Value("firstname1");
  const std::string last = draft.Value("lastname1");
  const std::string display = draft.display.value;
  const bool named = !first.empty() || !last.empty();
  if (!display.empty() && !named && display != draft.Value("company1")) {
    draft.Put("lastname1", std::move(draft.display));
  } else if (!display.empty() && display != first + " " + last && display != last + ", " + first &&
             display != draft.Value("company1")) {
    draft.notes.push_back(std::move(draft.display));
  }
  // The formatted address only repeats its parts, unless there are none.
  if (draft.Value("address1").empty() && !draft.formatted.value.empty())
    draft.Put("address1", std::move(draft.formatted));

  if (layout_ != kOurs && draft.Value("lastname1").empty() && draft.Value("firstname1").empty() &&
      (!draft.Value("Name1").empty() || !draft.Value("company1").empty())) {
    kind = RecordKind::Company;
    if (draft.Value("Name1").empty()) draft.Put("Name1", draft.Take("company1"));
  }
  // A group's type goes to the notes with the group.
  for (Draft::Entry& label : draft.labels)
    if (std::any_of(draft.notes.begin(), draft.notes.end(),
                    [&](const Draft::Entry& e) {
                      return e.column < columns_.size() && columns_[e.column].label == label.column;
                    }))
      draft.notes.push_back(std::move(label));

  contact = ForeignContact{};
  contact.line = rows_.line();
  contact.record.kind = kind;
  for (const char* field : Kind(kind).fields) contact.record.fields.push_back(draft.Take(field).value);
  for (auto& [field, entry] : draft.fields) draft.notes.push_back(std::move(entry));
  std::stable_sort(draft.notes.begin(), draft.notes.end(),
                   [](const Draft::Entry& a, const Draft::Entry& b) { return a.column < b.column; });
  std::string& notes = contact.record.notes;
  AppendLines(notes, draft.own.value);
  for (const Draft::Entry& entry : draft.notes) {
    if (!notes.empty()) notes += "\r\n";
    AppendLines(notes, NotesLine(Header(entry.column), entry.value));
  }
  return Result::Contact;
}

bool CsvContactReader::FromCard(std::vector<std::string>& row, ForeignContact& contact) const {
  std::vector<int> columns;
  std::vector<std::string> headers;
  for (const Column& column : columns_) {
    columns.push_back(column.card);
    headers.push_back(column.header);
  }
  for (std::string& value : row) value = WithoutTextMarkBeforeFormula(Trim(value));
  VCard card = CardOfRow(OutlookLayout(), columns, headers, row);
  if (card.properties.empty()) return false;
  card.line = rows_.line();
  contact = ContactOfCard(card);
  return true;
}

CsvContactReader::Result CsvContactReader::Next(ForeignContact& contact, std::string& problem) {
  problem.clear();
  std::vector<std::string> row;
  while (rows_.Next(row)) {
    const bool header = !headerRead_;
    // Every value is UTF-8 before it is sorted. A header's name, which names a value in the
    // notes, is taken as Windows-1252 where it is no text otherwise, as a vCard's names are.
    bool text = true;
    for (std::string& value : row) {
      if (UndeclaredToUtf8(value, utf8Only_)) continue;
      if (header) value = Cp1252ToUtf8(value);
      else text = false;
    }
    if (header) ReadHeader(row);
    headerRead_ = true;
    const std::string at = "line " + std::to_string(rows_.line()) + ": ";
    if (!rows_.problem().empty() || !text) {
      problem = !rows_.problem().empty() ? rows_.problem() : at + "a value holds bytes that are not UTF-8";
      contact.line = rows_.line();
      return Result::Damaged;
    }
    // A file joined to another (cat a.csv b.csv) repeats the header row.
    if (header || RepeatsHeader(row)) continue;
    if (layout_ == kOutlook) {
      if (FromCard(row, contact)) return Result::Contact;
      continue;  // a row of blanks
    }
    Draft draft;
    Sort(row, draft);
    if (draft.Empty()) continue;  // rows of blanks are skipped
    const Result result = Convert(draft, contact, problem);
    if (result == Result::Damaged) contact.line = rows_.line();
    return result;
  }
  return Result::End;
}

}  // namespace tolvane
