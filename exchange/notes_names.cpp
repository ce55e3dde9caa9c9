#include "exchange/notes_names.h"

#include <cstring>
#include <string_view>

namespace tolvane {
namespace {

using namespace notes_name;

struct FieldName {
  const char* field;
  const char* name;
};
constexpr FieldName kFieldNames[] = {
    {"lastname1", kLastName}, {"firstname1", kFirstName}, {"nick1", kNickname},
    {"nick2", kNickname},     {"nick3", kNickname},       {"dob1", kDateOfBirth},
    {"address1", kAddress},   {"apt1", kApartment},       {"city1", kCity},
    {"state1", kState},       {"country1", kCountry},     {"zip1", kZipCode},
    {"phone1", kPhone},       {"phone2", kPhone},         {"fax1", kFax},
    {"title1", kTitle},       {"company1", kCompany},     {"email1", kEmail},
    {"ws1", kWebSite},        {"Name1", kName},           {"Address1", kAddress},
};

}  // namespace

const char* NotesNameOfField(const char* field) {
  for (const FieldName& f : kFieldNames)
    if (std::strcmp(f.field, field) == 0) return f.name;
  return field;
}

std::string NotesNameOfField(RecordKind kind, std::size_t field) {
  const auto fields = Kind(kind).fields;
  const std::string_view name = NotesNameOfField(fields[field]);
  int same = 0;
  for (std::size_t i = 0; i <= field; ++i) same += name == NotesNameOfField(fields[i]);
  return same == 1 ? std::string(name) : std::string(name) + ' ' + std::to_string(same);
}

}  // namespace tolvane
