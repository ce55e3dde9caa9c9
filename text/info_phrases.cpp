#include "text/info_phrases.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string_view>

#include "text/captions.h"

namespace tolvane {
namespace {

// How a row's text is made from its fields (a, b, c in the row's order).
enum class Rule {
  FullName,       // "b a" or whichever is set, then "." always
  NickNames,      // a, then ", b" and ", c" for each that is set; "." if not empty
  Plain,          // a; "." if not empty
  Apartment,      // a, then "   Apt. # b" if b is set; "." if not empty
  Place,          // "a, b, c." with "?" for each that is empty
  Phones,         // a, then " or b" if b is set; "." if not empty
  AsStored,       // a exactly
  AlwaysStopped,  // a, then "." always
};

struct RowSpec {
  const char* caption;
  const char* value;
  Rule rule;
  std::array<const char*, 3> fields;
};

using namespace caption;

constexpr RowSpec kPersonRows[] = {
    {kName, "Name1", Rule::FullName, {"lastname1", "firstname1"}},
    {kAlsoKnownAs, "aka", Rule::NickNames, {"nick1", "nick2", "nick3"}},
    {kDateOfBirth, "dob", Rule::Plain, {"dob1"}},
    {kAddress, "address", Rule::Apartment, {"address1", "apt1"}},
    {kPlace, "cspc", Rule::Place, {"city1", "state1", "country1"}},
    {kZipCode, "zip", Rule::Plain, {"zip1"}},
    {kPhones, "phone", Rule::Phones, {"phone1", "phone2"}},
    {kFax, "fax", Rule::Plain, {"fax1"}},
    {kJobTitle, "job", Rule::Plain, {"title1"}},
    {kCompany, "company", Rule::Plain, {"company1"}},
    {kEmail, "email", Rule::AsStored, {"email1"}},
    {kWebSite, "website", Rule::AsStored, {"ws1"}},
};

constexpr RowSpec kCompanyRows[] = {
    {kName, "name", Rule::AlwaysStopped, {"Name1"}},
    {kAddress, "address", Rule::Apartment, {"address1", "apt1"}},
    {kPlace, "cspc", Rule::Place, {"city1", "state1", "country1"}},
    {kZipCode, "zip", Rule::Plain, {"zip1"}},
    {kPhones, "phone", Rule::Phones, {"phone1", "phone2"}},
    {kFax, "fax", Rule::Plain, {"fax1"}},
    {kEmail, "email", Rule::AsStored, {"email1"}},
    {kWebSite, "website", Rule::AsStored, {"ws1"}},
};

constexpr RowSpec kSiteRows[] = {
    {kName, "name", Rule::AlwaysStopped, {"Name1"}},
    {kAddress, "address", Rule::AlwaysStopped, {"Address1"}},
};

std::span<const RowSpec> RowsOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::Person: return kPersonRows;
    case RecordKind::Company: return kCompanyRows;
    case RecordKind::Site: return kSiteRows;
  }
  return {};
}

std::string Stopped(std::string text) {
  if (!text.empty()) text += '.';
  return text;
}

std::string OrQuestionMark(std::string_view v) { return v.empty() ? "?" : std::string(v); }

std::string Compose(Rule rule, std::string_view a, std::string_view b, std::string_view c) {
  std::string text(a);
  switch (rule) {
    case Rule::FullName:
      // The name is given first name first: the row's fields are last name, first name.
      if (!a.empty() && !b.empty()) text = std::string(b) + " " + std::string(a);
      else if (a.empty()) text = b;
      return text + ".";
    case Rule::NickNames:
      if (!b.empty()) text.append(", ").append(b);
      if (!c.empty()) text.append(", ").append(c);
      return Stopped(text);
    case Rule::Plain: return Stopped(text);
    case Rule::Apartment:
      if (!b.empty()) text.append("   Apt. # ").append(b);
      return Stopped(text);
    case Rule::Place:
      return OrQuestionMark(a) + ", " + OrQuestionMark(b) + ", " + OrQuestionMark(c) + ".";
    case Rule::Phones:
      if (!b.empty()) text.append(" or ").append(b);
      return Stopped(text);
    case Rule::AsStored: return text;
    case Rule::AlwaysStopped: return text + ".";
  }
  return text;
}

}  // namespace

std::vector<InfoRow> InfoRows(const Record& record) {
  auto field = [&](const char* name) -> std::string_view {
    if (!name) return {};
    const std::size_t i = FieldIndex(record.kind, name);
    if (i == Kind(record.kind).fields.size())  // a mistake in the tables above, never in a record
      throw std::logic_error(std::string("a View row names no field of its kind: ") + name);
    return i < record.fields.size() ? std::string_view(record.fields[i]) : std::string_view();
  };
  std::vector<InfoRow> rows;
  for (const RowSpec& row : RowsOf(record.kind)) {
    rows.push_back({row.caption, row.value,
                    Compose(row.rule, field(row.fields[0]), field(row.fields[1]), field(row.fields[2]))});
  }
  return rows;
}

}  // namespace tolvane
