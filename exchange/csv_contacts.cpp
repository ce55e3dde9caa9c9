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
  Other,  // no field of ours: the notes
  Kind,   // our layout's kind column
  Field,  // the column's own field of ours
  Notes,  // the row's own notes
};

enum Layout { kOurs, kOurNames, kGoogle, kThunderbird, kOutlook, kNone };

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

// The file's columns as the layout of another program reads them.
CardFile CardFileOf(int layout, std::span<const std::string> names) {
  switch (layout) {
    case kGoogle: return GoogleFile(names);
    case kThunderbird: return FileOf(ThunderbirdLayout(), names);
    case kOutlook: return FileOf(OutlookLayout(), names);
    default: return {};
  }
}

// How many of the columns a layout knows.
std::size_t KnownColumns(int layout, const std::vector<std::string>& names) {
  if (layout == kOurNames)
    return static_cast<std::size_t>(std::count_if(
        names.begin(), names.end(), [](const std::string& name) { return OurMeaning(name).role != Role::Other; }));
  const std::vector<int> columns = CardFileOf(layout, names).columns;
  return static_cast<std::size_t>(std::count_if(columns.begin(), columns.end(), [](int c) { return c >= 0; }));
}

// Our layout when there is a Kind column; else the layout that knows most of the columns.
int LayoutOf(const std::vector<std::string>& names) {
  if (std::find(names.begin(), names.end(), kKindColumn) != names.end()) return kOurs;
  int best = kNone;
  std::size_t most = 0;
  for (int layout : {kOurNames, kGoogle, kThunderbird, kOutlook}) {
    const std::size_t known = KnownColumns(layout, names);
    if (known > most) {
      most = known;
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

// What one row of our layout says, sorted by where it goes, before its kind is chosen.
struct CsvContactReader::Draft {
  struct Entry {
    std::size_t column = 0;
    std::string value;  // empty: none
  };
  std::vector<std::pair<std::string, Entry>> fields;  // by our field name, each once
  std::vector<Entry> notes;                           // "Header: value" lines
  Entry kind, own;

  // A row of blanks is no contact.
  bool Empty() const { return fields.empty() && notes.empty() && kind.value.empty() && own.value.empty(); }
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
    Meaning meaning = layout_ == kOurs || layout_ == kOurNames ? OurMeaning(name) : Meaning{};
    columns_.push_back({name, static_cast<unsigned char>(meaning.role), std::move(meaning.field)});
  }
  if (layout_ == kGoogle || layout_ == kThunderbird || layout_ == kOutlook)
    cards_ = CardFileOf(layout_, names);
}

std::string CsvContactReader::Header(std::size_t column) const {
  if (column < columns_.size() && !columns_[column].header.empty()) return columns_[column].header;
  return "Column " + std::to_string(column + 1);
}

void CsvContactReader::Sort(const std::vector<std::string>& row, Draft& draft) const {
  for (std::size_t i = 0; i < row.size(); ++i) {
    Draft::Entry entry{i, layout_ == kOurs ? WithoutTextMark(row[i]) : row[i]};
    if (entry.value.empty()) continue;
    const Column* column = i < columns_.size() ? &columns_[i] : nullptr;
    switch (column ? static_cast<Role>(column->role) : Role::Other) {
      case Role::Field: draft.Put(column->field, std::move(entry)); break;
      case Role::Kind: draft.Set(draft.kind, std::move(entry)); break;
      case Role::Notes: draft.Set(draft.own, std::move(entry)); break;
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
    for (auto& [field, entry] : draft.fields)
      if (field == "dob1") entry.value = NormalizedDate(entry.value);
  } else if (draft.Value("lastname1").empty() && draft.Value("firstname1").empty() &&
             (!draft.Value("Name1").empty() || !draft.Value("company1").empty())) {
    kind = RecordKind::Company;
    if (draft.Value("Name1").empty()) draft.Put("Name1", draft.Take("company1"));
  }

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
  std::vector<std::string> headers;
  for (const Column& column : columns_) headers.push_back(column.header);
  for (std::string& value : row) {
    value = Trim(value);
    if (cards_->layout.textMarks) value = WithoutTextMarkBeforeFormula(value);
  }
  VCard card = CardOfRow(cards_->layout, cards_->columns, headers, row);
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
    if (cards_) {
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
