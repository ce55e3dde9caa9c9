// Google Contacts' CSV: the names, then numbered groups of a label and a value ("Phone 1 -
// Label", "Phone 1 - Value"), the label telling the type. Its older header names the same
// columns otherwise ("Given Name", "Phone 1 - Type", "Organization 1 - Name") and marks the
// preferred value's label with "* "; both put several values of one label in one column,
// parted by " ::: ". A file is read by the patterns of its header, with as many groups as it
// has; export writes the newer header with a fixed number of groups.
#include <optional>
#include <string_view>

#include "exchange/csv_layouts.h"

namespace tolvane {
namespace {

constexpr TypeLabel kGoogleLabels[] = {
    {"Mobile", "CELL"},       {"Work", "WORK"},     {"Home", "HOME"},   {"Work Fax", "WORK,FAX"},
    {"Home Fax", "HOME,FAX"}, {"Other Fax", "FAX"}, {"Pager", "PAGER"}, {"Main", "MAIN"},
    {"Other", ""},
};

// The columns that are no numbered group, by their names in the newer header and the older.
const std::vector<std::pair<std::string_view, CardColumn>>& NamedColumns() {
  static const std::vector<std::pair<std::string_view, CardColumn>> columns = {
      {"First Name", {.property = "N", .component = 1}},
      {"Given Name", {.property = "N", .component = 1}},
      {"Middle Name", {.property = "N", .component = 2}},
      {"Additional Name", {.property = "N", .component = 2}},
      {"Last Name", {.property = "N", .component = 0}},
      {"Family Name", {.property = "N", .component = 0}},
      {"Phonetic First Name", {}},
      {"Phonetic Middle Name", {}},
      {"Phonetic Last Name", {}},
      {"Name Prefix", {.property = "N", .component = 3}},
      {"Name Suffix", {.property = "N", .component = 4}},
      {"Name", {.property = "FN"}},
      {"Nickname", {.property = "NICKNAME"}},
      {"File As", {}},
      {"Organization Name", {.property = "ORG", .component = 0}},
      {"Organization 1 - Name", {.property = "ORG", .component = 0}},
      {"Organization Title", {.property = "TITLE"}},
      {"Organization 1 - Title", {.property = "TITLE"}},
      {"Organization Department", {.property = "ORG", .component = 1}},
      {"Organization 1 - Department", {.property = "ORG", .component = 1}},
      {"Birthday", {.property = "BDAY"}},
      {"Notes", {.property = "NOTE"}},
      {"Photo", {}},
      {"Labels", {}},
      {"Group Membership", {}},
  };
  return columns;
}

// The properties of the numbered groups whose value is one column.
constexpr std::pair<std::string_view, const char*> kValueGroups[] = {
    {"E-mail", "EMAIL"}, {"Phone", "TEL"}, {"Website", "URL"}};

// The parts of an address group, by the words after its number.
constexpr std::pair<std::string_view, int> kAddressParts[] = {
    {"Street", 2}, {"City", 3},    {"PO Box", 0},          {"Region", 4},
    {"Postal Code", 5}, {"Country", 6}, {"Extended Address", 1}};

struct Numbered {
  std::string_view base;  // "Phone"
  int number = 0;         // 2
  std::string_view part;  // "Value"
};

// "Phone 2 - Value" as its parts; nothing for a header of no numbered group.
std::optional<Numbered> NumberedOf(std::string_view header) {
  const std::size_t dash = header.find(" - ");
  const std::size_t space = header.substr(0, dash).rfind(' ');
  if (dash == std::string_view::npos || space == std::string_view::npos || space + 1 == dash || dash - space > 4)
    return std::nullopt;
  int number = 0;
  for (const char c : header.substr(space + 1, dash - space - 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return Numbered{header.substr(0, space), number, header.substr(dash + 3)};
}

// The column of the file's header `headers[i]`, or nothing for one that Google does not write.
std::optional<CardColumn> GoogleColumn(std::span<const std::string> headers, std::size_t i) {
  const std::string& header = headers[i];
  for (const auto& [name, column] : NamedColumns())
    if (name == header) {
      CardColumn known = column;
      known.header = header;
      return known;
    }
  const std::optional<Numbered> group = NumberedOf(header);
  if (!group) return std::nullopt;
  const bool isLabel = group->part == "Label" || group->part == "Type";
  // The label column of the group, in either header.
  int label = -1;
  for (std::size_t j = 0; j < headers.size() && label < 0; ++j)
    if (const std::optional<Numbered> other = NumberedOf(headers[j]))
      if (other->base == group->base && other->number == group->number &&
          (other->part == "Label" || other->part == "Type"))
        label = static_cast<int>(j);
  CardColumn column{.header = header, .typeColumn = isLabel ? -1 : label, .instance = group->number};
  for (const auto& [base, property] : kValueGroups)
    if (group->base == base && (isLabel || group->part == "Value")) {
      if (!isLabel) column.property = property;
      return column;
    }
  if (group->base != "Address") return std::nullopt;
  column.property = "ADR";
  if (isLabel) column.property.clear();
  if (group->part == "Formatted") {
    column.component = 2;
    column.insteadOfParts = true;
  }
  for (const auto& [part, component] : kAddressParts)
    if (group->part == part) column.component = component;
  if (!isLabel && column.component < 0) return std::nullopt;
  return column;
}

// How many groups of each the export header has: more than a record of ours fills.
constexpr int kEmails = 3, kPhones = 4, kAddresses = 2, kWebsites = 2;

std::vector<std::string> ExportHeaders() {
  std::vector<std::string> names = {
      "First Name", "Middle Name", "Last Name", "Phonetic First Name", "Phonetic Middle Name",
      "Phonetic Last Name", "Name Prefix", "Name Suffix", "Nickname", "File As", "Organization Name",
      "Organization Title", "Organization Department", "Birthday", "Notes", "Photo", "Labels"};
  const auto groups = [&](const char* base, int count, std::initializer_list<const char*> parts) {
    for (int k = 1; k <= count; ++k)
      for (const char* part : parts) names.push_back(std::string(base) + " " + std::to_string(k) + " - " + part);
  };
  groups("E-mail", kEmails, {"Label", "Value"});
  groups("Phone", kPhones, {"Label", "Value"});
  groups("Address", kAddresses,
         {"Label", "Formatted", "Street", "City", "PO Box", "Region", "Postal Code", "Country", "Extended Address"});
  groups("Website", kWebsites, {"Label", "Value"});
  return names;
}

}  // namespace

CardFile GoogleFile(std::span<const std::string> headers) {
  CardFile file;
  file.layout = {.labels = kGoogleLabels, .valueSeparator = " ::: ", .textMarks = true};
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const std::optional<CardColumn> column = GoogleColumn(headers, i);
    file.layout.columns.push_back(column.value_or(CardColumn{.header = headers[i]}));
    file.columns.push_back(column ? static_cast<int>(i) : -1);
  }
  return file;
}

const CardLayout& GoogleLayout() {
  static const CardLayout layout = GoogleFile(ExportHeaders()).layout;
  return layout;
}

}  // namespace tolvane
