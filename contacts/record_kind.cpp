#include "contacts/record_kind.h"

namespace tolvane {
namespace {

constexpr const char* kPersonFields[] = {
    "lastname1", "firstname1", "nick1",  "nick2",  "nick3",    "dob1",   "address1",
    "apt1",      "city1",      "state1", "country1", "zip1",   "phone1", "phone2",
    "fax1",      "title1",     "company1", "email1", "ws1"};
constexpr const char* kCompanyFields[] = {
    "Name1", "address1", "apt1",   "city1",  "state1", "country1",
    "zip1",  "phone1",   "phone2", "fax1",   "email1", "ws1"};
constexpr const char* kSiteFields[] = {"Name1", "Address1"};

constexpr KindInfo kKinds[] = {
    {RecordKind::Person, '1', kPersonFields, 3},
    {RecordKind::Company, '2', kCompanyFields, 1},
    {RecordKind::Site, '3', kSiteFields, 1},
};

static_assert(std::size(kPersonFields) == kMostFields);

}  // namespace

std::span<const KindInfo> Kinds() { return kKinds; }

const KindInfo& Kind(RecordKind kind) { return kKinds[static_cast<int>(kind) - 1]; }

const KindInfo* KindOfDigit(char digit) {
  for (const KindInfo& k : kKinds)
    if (k.digit == digit) return &k;
  return nullptr;
}

std::size_t FieldIndex(RecordKind kind, std::string_view field) {
  const auto names = Kind(kind).fields;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == field) return i;
  return names.size();
}

std::string MarkerLine(RecordKind kind) { return {kMarkerBang, kMarkerByte, Kind(kind).digit}; }

}  // namespace tolvane
