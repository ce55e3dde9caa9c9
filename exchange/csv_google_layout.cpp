// Google Contacts' CSV, as it writes it and takes it: the names, then numbered groups of a
// label and a value ("Phone 1 - Label", "Phone 1 - Value"), the label telling the type.
#include "exchange/csv_layouts.h"

namespace tolvane {
namespace {

constexpr TypeLabel kGoogleLabels[] = {
    {"Mobile", "CELL"},        {"Work", "WORK"},         {"Home", "HOME"},   {"Work Fax", "WORK,FAX"},
    {"Home Fax", "HOME,FAX"}, {"Other Fax", "FAX"},     {"Pager", "PAGER"},
};

// How many groups of each the header has: more than a record of ours fills.
constexpr int kEmails = 3, kPhones = 4, kAddresses = 2, kWebsites = 2;

void AddGroups(std::vector<CardColumn>& columns, const char* name, const char* property, int count) {
  for (int k = 1; k <= count; ++k) {
    const std::string group = std::string(name) + " " + std::to_string(k) + " - ";
    const int label = static_cast<int>(columns.size());
    columns.push_back({.header = group + "Label"});
    columns.push_back({.header = group + "Value", .property = property, .typeColumn = label});
  }
}

void AddAddresses(std::vector<CardColumn>& columns) {
  for (int k = 1; k <= kAddresses; ++k) {
    const std::string group = "Address " + std::to_string(k) + " - ";
    const int label = static_cast<int>(columns.size());
    columns.push_back({.header = group + "Label"});
    columns.push_back({.header = group + "Formatted"});
    const std::pair<const char*, int> parts[] = {{"Street", 2}, {"City", 3},        {"PO Box", 0},
                                                 {"Region", 4}, {"Postal Code", 5}, {"Country", 6},
                                                 {"Extended Address", 1}};
    for (const auto& [part, component] : parts)
      columns.push_back({.header = group + part, .property = "ADR", .component = component, .typeColumn = label});
  }
}

CardLayout MakeGoogleLayout() {
  std::vector<CardColumn> c = {
      {.header = "First Name", .property = "N", .component = 1},
      {.header = "Middle Name", .property = "N", .component = 2},
      {.header = "Last Name", .property = "N", .component = 0},
      {.header = "Phonetic First Name"},
      {.header = "Phonetic Middle Name"},
      {.header = "Phonetic Last Name"},
      {.header = "Name Prefix", .property = "N", .component = 3},
      {.header = "Name Suffix", .property = "N", .component = 4},
      {.header = "Nickname", .property = "NICKNAME"},
      {.header = "File As"},
      {.header = "Organization Name", .property = "ORG", .component = 0},
      {.header = "Organization Title", .property = "TITLE"},
      {.header = "Organization Department", .property = "ORG", .component = 1},
      {.header = "Birthday", .property = "BDAY"},
      {.header = "Notes", .property = "NOTE"},
      {.header = "Photo"},
      {.header = "Labels"},
  };
  AddGroups(c, "E-mail", "EMAIL", kEmails);
  AddGroups(c, "Phone", "TEL", kPhones);
  AddAddresses(c);
  AddGroups(c, "Website", "URL", kWebsites);
  return {std::move(c), kGoogleLabels, false};
}

}  // namespace

const CardLayout& GoogleLayout() {
  static const CardLayout layout = MakeGoogleLayout();
  return layout;
}

}  // namespace tolvane
