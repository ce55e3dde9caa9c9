#include "exchange/csv_card_layout.h"

#include <algorithm>
#include <string_view>

#include "exchange/ascii_case.h"
#include "exchange/dates.h"
#include "exchange/notes_form.h"
#include "exchange/notes_names.h"

namespace tolvane {
namespace {

// Types that say nothing about where a value goes: every telephone is a voice one unless it
// says otherwise, every e-mail address an Internet one.
bool SaysNothing(std::string_view type) {
  return type == "pref" || type == "voice" || type == "internet" || type == "x400";
}

// The telling types of a list ("WORK,FAX"), in lower case and sorted, to compare.
void AddTypes(std::vector<std::string>& out, std::string_view list) {
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    std::string type = Lower(list.substr(from, comma - from));
    if (!type.empty() && !SaysNothing(type) && std::find(out.begin(), out.end(), type) == out.end())
      out.push_back(std::move(type));
    from = comma + 1;
  }
  std::sort(out.begin(), out.end());
}

std::vector<std::string> TypesOf(std::string_view list) {
  std::vector<std::string> types;
  AddTypes(types, list);
  return types;
}

std::vector<std::string> TypesOf(const VProperty& p) {
  std::vector<std::string> types;
  for (const VParam& param : p.params)
    if (param.name == "TYPE") AddTypes(types, param.value);
  return types;
}

// The label a layout gives a value of these types: its own word, or else the types.
std::string LabelOf(const CardLayout& layout, const std::vector<std::string>& types) {
  for (const TypeLabel& l : layout.labels)
    if (*l.types && TypesOf(l.types) == types) return l.label;
  std::string label;
  for (const std::string& t : types) label += (label.empty() ? "" : ",") + t;
  return label;
}

// What a label column says of the values of its group.
struct LabelKinds {
  std::string types;  // "WORK,FAX"
  std::string label;  // an Apple label
};

LabelKinds KindsOfLabel(const CardLayout& layout, std::string_view label) {
  LabelKinds kinds;
  const bool preferred = label.starts_with("* ");
  if (preferred) label.remove_prefix(2);
  const auto known = std::find_if(layout.labels.begin(), layout.labels.end(),
                                  [&](const TypeLabel& l) { return SameNoCase(label, l.label); });
  if (known != layout.labels.end()) kinds.types = known->types;
  else kinds.label = label;
  if (preferred) kinds.types += kinds.types.empty() ? "PREF" : ",PREF";
  return kinds;
}

// The values a column holds: one, or those that the layout's separator parts, trimmed.
std::vector<std::string> Pieces(const CardLayout& layout, std::string_view value) {
  std::vector<std::string> pieces;
  const std::string_view separator = layout.valueSeparator;
  for (std::size_t from = 0;;) {
    const std::size_t at = separator.empty() ? std::string_view::npos : value.find(separator, from);
    std::string_view piece = value.substr(from, at == std::string_view::npos ? at : at - from);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    pieces.emplace_back(piece);
    if (at == std::string_view::npos) return pieces;
    from = at + separator.size();
  }
}

bool SameProperty(const CardColumn& a, const CardColumn& b) {
  return a.property == b.property && a.types == b.types && a.label == b.label && a.typeColumn == b.typeColumn &&
         a.instance == b.instance;
}

// The first column of the structured value that column `c` is a part of; `c` for a whole value.
std::size_t GroupOf(const CardLayout& layout, std::size_t c) {
  if (layout.columns[c].component < 0) return c;
  for (std::size_t g = 0; g < c; ++g)
    if (layout.columns[g].component >= 0 && SameProperty(layout.columns[g], layout.columns[c])) return g;
  return c;
}

// The X- properties that say what the card is or label another, rather than a value of it.
bool IsAboutCard(std::string_view name) {
  return SameNoCase(name, "X-ABLABEL") || SameNoCase(name, "X-ABSHOWAS") || SameNoCase(name, "X-TOLVANE-KIND");
}

bool IsDateProperty(std::string_view name) { return name == "BDAY" || name == "ANNIVERSARY"; }

// A value as the property holds it, escaped: a list of nick names split at its commas.
std::string PropertyValue(std::string_view property, const std::string& value) {
  if (IsDateProperty(property)) return EscapeText(NormalizedDate(value));
  if (property != "NICKNAME") return EscapeText(value);
  std::vector<std::string> names;
  for (std::size_t from = 0; from <= value.size();) {
    const std::size_t comma = std::min(value.find(',', from), value.size());
    const std::string_view name = std::string_view(value).substr(from, comma - from);
    const std::size_t first = name.find_first_not_of(' ');
    if (first != std::string_view::npos) names.emplace_back(name.substr(first, name.find_last_not_of(' ') + 1 - first));
    from = comma + 1;
  }
  return JoinValue(names, ',');
}

// The text of a property as one column shows it: a list of nick names joined by ", ".
std::string ColumnText(const VProperty& p) {
  if (p.name != "NICKNAME") return UnescapeText(p.value);
  std::string text;
  for (const std::string& name : SplitValue(p.value, ','))
    if (!name.empty()) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A value that is only the one of column `repeats`, or that one in brackets after a name.
bool Repeats(const std::string& value, const std::string& repeated) {
  return !repeated.empty() && (value == repeated || value.ends_with("(" + repeated + ")"));
}

}  // namespace

int ColumnNamed(const CardLayout& layout, std::string_view header) {
  for (std::size_t c = 0; c < layout.columns.size(); ++c)
    if (layout.columns[c].header == header) return static_cast<int>(c);
  return -1;
}

CardFile FileOf(const CardLayout& layout, std::span<const std::string> headers) {
  CardFile file{layout, {}};
  for (const std::string& header : headers) file.columns.push_back(ColumnNamed(layout, header));
  return file;
}

VCard CardOfRow(const CardLayout& layout, std::span<const int> columns, std::span<const std::string> headers,
                std::span<const std::string> row) {
  const std::size_t n = layout.columns.size();
  // The layout's columns' values; a column that a file has twice holds both.
  std::vector<std::string> values(n);
  std::vector<bool> isLabel(n);
  for (const CardColumn& column : layout.columns)
    if (column.typeColumn >= 0) isLabel[static_cast<std::size_t>(column.typeColumn)] = true;
  for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
    if (columns[i] < 0 || row[i].empty() || row[i] == layout.columns[static_cast<std::size_t>(columns[i])].blank) continue;
    std::string& value = values[static_cast<std::size_t>(columns[i])];
    value += (value.empty() ? "" : ", ") + row[i];
  }

  VCard card;
  const auto note = [&](std::string text) { card.properties.push_back({"", "NOTE", {}, EscapeText(text)}); };
  for (std::size_t c = 0; c < n; ++c)
    if (layout.columns[c].property == "NOTE" && !values[c].empty()) note(values[c]);
  // What no property holds, in the file's order.
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int c = i < columns.size() ? columns[i] : -1;
    if (row[i].empty()) continue;
    if (c >= 0) {
      const CardColumn& column = layout.columns[static_cast<std::size_t>(c)];
      if (!column.property.empty() || isLabel[static_cast<std::size_t>(c)] || values[static_cast<std::size_t>(c)].empty() ||
          (column.repeats >= 0 && Repeats(row[i], values[static_cast<std::size_t>(column.repeats)])))
        continue;
    }
    note(NotesLine(i < headers.size() && !headers[i].empty() ? headers[i] : "Column " + std::to_string(i + 1), row[i]));
  }

  int labelled = 0;
  const auto add = [&](std::string_view property, const LabelKinds& kinds, std::string value) {
    VProperty p{"", std::string(property), {}, std::move(value)};
    if (!kinds.types.empty()) p.params.push_back({"TYPE", kinds.types});
    if (!kinds.label.empty()) p.group = "item" + std::to_string(++labelled);
    card.properties.push_back(std::move(p));
    if (!kinds.label.empty())
      card.properties.push_back({card.properties.back().group, "X-ABLABEL", {}, EscapeText(kinds.label)});
  };
  for (std::size_t c = 0; c < n; ++c) {
    const CardColumn& column = layout.columns[c];
    if (column.property.empty() || column.property == "NOTE" || GroupOf(layout, c) != c) continue;
    const LabelKinds kinds = column.typeColumn >= 0
                                 ? KindsOfLabel(layout, values[static_cast<std::size_t>(column.typeColumn)])
                                 : LabelKinds{column.types, column.label};
    if (column.component < 0) {
      if (values[c].empty()) continue;
      for (const std::string& piece : Pieces(layout, values[c]))
        if (!piece.empty()) add(column.property, kinds, PropertyValue(column.property, piece));
      continue;
    }
    // The parts of each value of the group: the first pieces of its columns, then the second.
    std::vector<std::vector<std::string>> valueParts;
    const CardColumn* instead = nullptr;
    const std::string* insteadText = nullptr;
    for (std::size_t g = c; g < n; ++g) {
      const CardColumn& part = layout.columns[g];
      if (part.component < 0 || !SameProperty(part, column) || values[g].empty()) continue;
      if (part.insteadOfParts) {
        instead = &part;
        insteadText = &values[g];
        continue;
      }
      const std::vector<std::string> pieces = Pieces(layout, values[g]);
      if (valueParts.size() < pieces.size()) valueParts.resize(pieces.size());
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::vector<std::string>& parts = valueParts[k];
        if (parts.size() <= static_cast<std::size_t>(part.component)) parts.resize(static_cast<std::size_t>(part.component) + 1);
        std::string& text = parts[static_cast<std::size_t>(part.component)];
        if (!pieces[k].empty()) text += (text.empty() ? "" : ", ") + pieces[k];
      }
    }
    if (valueParts.empty() && instead)
      for (const std::string& piece : Pieces(layout, *insteadText)) {
        valueParts.emplace_back(static_cast<std::size_t>(instead->component) + 1);
        valueParts.back().back() = piece;
      }
    for (std::vector<std::string>& parts : valueParts) {
      if (std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) continue;
      if (IsDateProperty(column.property)) {
        parts.resize(3);
        add(column.property, kinds, EscapeText(DateOfParts(parts[0], parts[1], parts[2])));
      } else {
        add(column.property, kinds, JoinValue(parts));
      }
    }
  }
  return card;
}

std::vector<std::string> RowOfCard(const CardLayout& layout, const VCard& card) {
  const std::size_t n = layout.columns.size();
  std::vector<std::string> out(n);
  std::vector<bool> taken(n);
  std::string notes, overflow;
  const auto free = [&](std::size_t c) {
    if (layout.columns[c].component < 0) return !taken[c];
    for (std::size_t g = 0; g < n; ++g)
      if (taken[g] && layout.columns[g].component >= 0 && SameProperty(layout.columns[g], layout.columns[c])) return false;
    return true;
  };
  // The first free column of the property's first part that takes it: one of its types, or
  // one of any type, a labelled one, or else one of no type.
  const auto columnFor = [&](const VProperty& p) -> int {
    const std::vector<std::string> types = TypesOf(p);
    for (const bool exact : {true, false})
      for (std::size_t c = 0; c < n; ++c) {
        const CardColumn& column = layout.columns[c];
        if (column.property != p.name || !column.label.empty() || GroupOf(layout, c) != c || !free(c)) continue;
        if (column.typeColumn >= 0 || (exact ? TypesOf(column.types) == types : column.types.empty())) return static_cast<int>(c);
      }
    return -1;
  };
  for (const VProperty& p : card.properties) {
    if (p.name == "NOTE") {
      notes += (notes.empty() ? "" : "\r\n") + UnescapeText(p.value);
      continue;
    }
    // What is about the card, or made of other properties, has no column to go to.
    if (p.name == "FN" || p.name == "PRODID" || p.name == "KIND" || IsAboutCard(p.name)) continue;
    const int found = columnFor(p);
    if (found < 0) {
      // In the notes' one form, as import keeps what a card says beyond its columns.
      const char separator = SeparatorOfProperty(p.name);
      const std::vector<std::string> parts =
          separator ? SplitValue(p.value, separator) : std::vector<std::string>{UnescapeText(p.value)};
      if (std::all_of(parts.begin(), parts.end(), [](const std::string& part) { return part.empty(); })) continue;
      const char* caption = CaptionOfProperty(p.name);
      overflow += "\r\n" + NotesPropertyLine(caption ? caption : p.name, {TypesOf(p), card.LabelOf(p)}, parts,
                                              separator);
      continue;
    }
    const std::size_t c = static_cast<std::size_t>(found);
    const CardColumn& column = layout.columns[c];
    if (column.typeColumn >= 0) {
      const std::vector<std::string> types = TypesOf(p);
      const std::string label = card.LabelOf(p);
      // The user's own word rather than the place that export gives every such value.
      out[static_cast<std::size_t>(column.typeColumn)] = label.empty() ? LabelOf(layout, types) : label;
    }
    if (column.component < 0) {
      out[c] = ColumnText(p);
      taken[c] = true;
      continue;
    }
    const std::vector<std::string> parts = SplitValue(p.value, ';');
    std::vector<bool> filled(parts.size());
    for (std::size_t g = c; g < n; ++g) {
      const CardColumn& part = layout.columns[g];
      if (part.component < 0 || !SameProperty(part, column)) continue;
      taken[g] = true;
      if (part.insteadOfParts) continue;  // the program makes it of the parts
      const std::size_t k = static_cast<std::size_t>(part.component);
      if (k < parts.size() && !filled[k]) out[g] = parts[k];
      if (k < parts.size()) filled[k] = true;
    }
  }
  if (notes.empty() && !overflow.empty()) overflow.erase(0, 2);
  for (std::size_t c = 0; c < n; ++c)
    if (layout.columns[c].property == "NOTE") out[c] = notes + overflow;
  return out;
}

}  // namespace tolvane
