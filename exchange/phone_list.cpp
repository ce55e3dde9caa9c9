#include "exchange/phone_list.h"

#include <filesystem>

#include "exchange/cp1252.h"
#include "exchange/dates.h"

namespace tolvane {
namespace {

// The value of field `name`, empty where the kind has no such field.
std::string_view ValueOf(const Record& record, std::string_view name) {
  const std::size_t i = FieldIndex(record.kind, name);
  return i < record.fields.size() ? std::string_view(record.fields[i]) : std::string_view();
}

// The parts of `names` that are set, in UTF-8.
std::vector<std::string> SetParts(const Record& record, std::initializer_list<const char*> names) {
  std::vector<std::string> parts;
  for (const char* name : names)
    if (const std::string_view value = ValueOf(record, name); !value.empty())
      parts.push_back(Cp1252ToUtf8(value));
  return parts;
}

}  // namespace

std::vector<PhoneListLine> PhoneListLines(const Record& record, std::string_view label) {
  PhoneListLine entry{PhoneListLine::Kind::Entry, {Cp1252ToUtf8(label)}};
  if (record.kind == RecordKind::Site) {
    for (std::string& part : SetParts(record, {"Address1"})) entry.parts.push_back(std::move(part));
    return {entry};
  }
  for (std::string& part : SetParts(record, {"phone1", "phone2", "email1"}))
    entry.parts.push_back(std::move(part));
  PhoneListLine address{PhoneListLine::Kind::Address, SetParts(record, {"address1", "apt1"})};
  // The zip goes before the city, as an envelope has it.
  std::string town = Cp1252ToUtf8(ValueOf(record, "zip1"));
  if (const std::string city = Cp1252ToUtf8(ValueOf(record, "city1")); !city.empty())
    town.append(town.empty() ? "" : " ").append(city);
  if (!town.empty()) address.parts.push_back(std::move(town));
  for (std::string& part : SetParts(record, {"state1", "country1"})) address.parts.push_back(std::move(part));
  if (address.parts.empty()) return {entry};
  return {entry, address};
}

PhoneList MakePhoneList(std::string book, std::string date, const SortedIndex& list,
                        const std::function<const Record*(std::size_t k)>& recordOf) {
  PhoneList result{std::move(book), std::move(date), {}};
  for (std::size_t pos = 0; pos < list.Count(); ++pos) {
    const Record* record = recordOf(list.OrdinalAt(pos));
    if (!record) continue;
    for (PhoneListLine& line : PhoneListLines(*record, list.Text(pos)))
      result.lines.push_back(std::move(line));
  }
  return result;
}

std::string BookName(const ContactFiles& files) {
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::absolute(files.Directory(), failed).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // "/home/ann/book/"
  const std::string name = folder.filename().string();
  return name.empty() ? folder.string() : name;
}

std::string Today() { return LocalNow("%Y-%m-%d"); }

}  // namespace tolvane
