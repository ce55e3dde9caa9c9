// Thunderbird's CSV export, as its English header names the columns: a telephone column of each
// type, a home and a work address, two e-mail addresses, two web pages and the date of birth in
// three columns. Export does not write it, so its values keep every apostrophe.
#include "exchange/csv_layouts.h"

namespace tolvane {
namespace {

void AddAddress(std::vector<CardColumn>& columns, const std::string& place, const char* types) {
  const std::pair<const char*, int> parts[] = {{" Address", 2}, {" Address 2", 1}, {" City", 3},
                                               {" State", 4},   {" ZipCode", 5},   {" Country", 6}};
  for (const auto& [part, component] : parts)
    columns.push_back({.header = place + part, .property = "ADR", .types = types, .component = component});
}

CardLayout MakeThunderbirdLayout() {
  std::vector<CardColumn> c = {
      {.header = "First Name", .property = "N", .component = 1},
      {.header = "Last Name", .property = "N", .component = 0},
      {.header = "Display Name", .property = "FN"},
      {.header = "Nickname", .property = "NICKNAME"},
      {.header = "Primary Email", .property = "EMAIL"},
      {.header = "Secondary Email", .property = "EMAIL"},
      {.header = "Screen Name"},
      {.header = "Work Phone", .property = "TEL", .types = "WORK"},
      {.header = "Home Phone", .property = "TEL", .types = "HOME"},
      {.header = "Fax Number", .property = "TEL", .types = "FAX"},
      {.header = "Pager Number", .property = "TEL", .types = "PAGER"},
      {.header = "Mobile Number", .property = "TEL", .types = "CELL"},
  };
  AddAddress(c, "Home", "HOME");
  AddAddress(c, "Work", "WORK");
  const std::vector<CardColumn> rest = {
      {.header = "Job Title", .property = "TITLE"},
      {.header = "Department", .property = "ORG", .component = 1},
      {.header = "Organization", .property = "ORG", .component = 0},
      // The first web page is the one a web address without a type goes to, as in its LDIF.
      {.header = "Web Page 1", .property = "URL"},
      {.header = "Web Page 2", .property = "URL", .types = "HOME"},
      {.header = "Birth Year", .property = "BDAY", .component = 0},
      {.header = "Birth Month", .property = "BDAY", .component = 1},
      {.header = "Birth Day", .property = "BDAY", .component = 2},
      {.header = "Custom 1"},
      {.header = "Custom 2"},
      {.header = "Custom 3"},
      {.header = "Custom 4"},
      {.header = "Notes", .property = "NOTE"},
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return {.columns = std::move(c)};
}

}  // namespace

const CardLayout& ThunderbirdLayout() {
  static const CardLayout layout = MakeThunderbirdLayout();
  return layout;
}

}  // namespace tolvane
