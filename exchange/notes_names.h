#pragma once
// How the notes of an imported contact name a value that no field holds ("Phone: 555-0100"):
// by the field it would have filled, by the vCard property or part it came from, or by the CSV
// column's header. A name that a field and a vCard property share is one array here.

#include <string>
#include <string_view>

#include "contacts/record_kind.h"

namespace tolvane {
namespace notes_name {

inline constexpr char kLastName[] = "Last name";
inline constexpr char kFirstName[] = "First name";
inline constexpr char kNickname[] = "Nickname";
inline constexpr char kDateOfBirth[] = "Date of birth";
inline constexpr char kAddress[] = "Address";
inline constexpr char kApartment[] = "Apartment";
inline constexpr char kCity[] = "City";
inline constexpr char kState[] = "State";
inline constexpr char kCountry[] = "Country";
inline constexpr char kZipCode[] = "Zip code";
inline constexpr char kPhone[] = "Phone";
inline constexpr char kFax[] = "Fax";
inline constexpr char kTitle[] = "Title";
inline constexpr char kCompany[] = "Company";
inline constexpr char kEmail[] = "E-mail";
inline constexpr char kWebSite[] = "Web site";
inline constexpr char kName[] = "Name";
inline constexpr char kFullName[] = "Full name";

}  // namespace notes_name

// A notes line that names its value: "Phone: 555-0100".
inline std::string NotesLine(std::string_view name, std::string_view value) {
  return std::string(name).append(": ").append(value);
}

// The name the notes give the value of our field `field` ("lastname1": "Last name"); the
// field's own name for one that no kind has.
const char* NotesNameOfField(const char* field);
// The same, told apart where two fields of the kind share it: the second nick name is
// "Nickname 2", the second phone "Phone 2".
std::string NotesNameOfField(RecordKind kind, std::size_t field);

}  // namespace tolvane
