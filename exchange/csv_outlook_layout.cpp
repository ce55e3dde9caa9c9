// Outlook's English CSV export: its header, column by column, as parts of vCard properties.
#include "exchange/csv_layouts.h"

namespace tolvane {
namespace {

// Outlook writes these for a date it does not have and for the defaults of its settings.
constexpr char kNoDate[] = "0/0/00";
constexpr char kNormal[] = "Normal";

void AddAddress(std::vector<CardColumn>& columns, const std::string& place, const char* types) {
  const std::pair<const char*, int> parts[] = {{" Street", 2}, {" Street 2", 1}, {" Street 3", 1}, {" City", 3},
                                               {" State", 4}, {" Postal Code", 5}, {" Country/Region", 6}};
  for (const auto& [part, component] : parts)
    columns.push_back({.header = place + part, .property = "ADR", .types = types, .component = component});
}

// "E-mail 2 Address", "E-mail 2 Type", "E-mail 2 Display Name"; the display name is left out
// when it only repeats the address, and the type when it is Internet mail's.
void AddEmail(std::vector<CardColumn>& columns, const std::string& number) {
  const int address = static_cast<int>(columns.size());
  columns.push_back({.header = "E-mail" + number + " Address", .property = "EMAIL"});
  columns.push_back({.header = "E-mail" + number + " Type", .blank = "SMTP"});
  columns.push_back({.header = "E-mail" + number + " Display Name", .repeats = address});
}

CardLayout MakeOutlookLayout() {
  std::vector<CardColumn> c = {
      {.header = "Title", .property = "N", .component = 3},
      {.header = "First Name", .property = "N", .component = 1},
      {.header = "Middle Name", .property = "N", .component = 2},
      {.header = "Last Name", .property = "N", .component = 0},
      {.header = "Suffix", .property = "N", .component = 4},
      {.header = "Company", .property = "ORG", .component = 0},
      {.header = "Department", .property = "ORG", .component = 1},
      {.header = "Job Title", .property = "TITLE"},
  };
  AddAddress(c, "Business", "WORK");
  AddAddress(c, "Home", "HOME");
  AddAddress(c, "Other", "");
  const std::vector<CardColumn> phones = {
      {.header = "Assistant's Phone", .property = "TEL", .label = "Assistant"},
      {.header = "Business Fax", .property = "TEL", .types = "WORK,FAX"},
      {.header = "Business Phone", .property = "TEL", .types = "WORK"},
      {.header = "Business Phone 2", .property = "TEL", .types = "WORK"},
      {.header = "Callback", .property = "TEL", .label = "Callback"},
      {.header = "Car Phone", .property = "TEL", .types = "CAR"},
      {.header = "Company Main Phone", .property = "TEL", .label = "Company main"},
      {.header = "Home Fax", .property = "TEL", .types = "HOME,FAX"},
      {.header = "Home Phone", .property = "TEL", .types = "HOME"},
      {.header = "Home Phone 2", .property = "TEL", .types = "HOME"},
      {.header = "ISDN", .property = "TEL", .types = "ISDN"},
      {.header = "Mobile Phone", .property = "TEL", .types = "CELL"},
      {.header = "Other Fax", .property = "TEL", .types = "FAX"},
      {.header = "Other Phone", .property = "TEL"},
      {.header = "Pager", .property = "TEL", .types = "PAGER"},
      {.header = "Primary Phone", .property = "TEL"},
      {.header = "Radio Phone", .property = "TEL", .label = "Radio"},
      {.header = "TTY/TDD Phone", .property = "TEL", .types = "TEXTPHONE"},
      {.header = "Telex", .property = "TEL", .label = "Telex"},
      {.header = "Account"},
      {.header = "Anniversary", .property = "ANNIVERSARY", .blank = kNoDate},
      {.header = "Assistant's Name"},
      {.header = "Billing Information"},
      {.header = "Birthday", .property = "BDAY", .blank = kNoDate},
      {.header = "Business Address PO Box", .property = "ADR", .types = "WORK", .component = 0},
      {.header = "Categories", .property = "CATEGORIES"},
      {.header = "Children"},
      {.header = "Directory Server"},
  };
  c.insert(c.end(), phones.begin(), phones.end());
  for (const char* number : {"", " 2", " 3"}) AddEmail(c, number);
  const std::vector<CardColumn> rest = {
      {.header = "Gender", .blank = "Unspecified"},
      {.header = "Government ID Number"},
      {.header = "Hobby"},
      {.header = "Home Address PO Box", .property = "ADR", .types = "HOME", .component = 0},
      {.header = "Initials"},
      {.header = "Internet Free Busy"},
      {.header = "Keywords"},
      {.header = "Language"},
      {.header = "Location"},
      {.header = "Manager's Name"},
      {.header = "Mileage"},
      {.header = "Notes", .property = "NOTE"},
      {.header = "Office Location"},
      {.header = "Organizational ID Number"},
      {.header = "Other Address PO Box", .property = "ADR", .component = 0},
      {.header = "Priority", .blank = kNormal},
      {.header = "Private", .blank = "False"},
      {.header = "Profession"},
      {.header = "Referred By"},
      {.header = "Sensitivity", .blank = kNormal},
      {.header = "Spouse"},
      {.header = "User 1"},
      {.header = "User 2"},
      {.header = "User 3"},
      {.header = "User 4"},
      {.header = "Web Page", .property = "URL"},
      // Outlook's own export has no nick name, but its import and Outlook.com's know the column.
      {.header = "Nickname", .property = "NICKNAME"},
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return {.columns = std::move(c), .byteOrderMark = true, .textMarks = true};
}

}  // namespace

const CardLayout& OutlookLayout() {
  static const CardLayout layout = MakeOutlookLayout();
  return layout;
}

}  // namespace tolvane
