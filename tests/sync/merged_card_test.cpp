// The card sent for an edited record: the server's last copy with our fields put in. Whatever
// was edited, the card holds each property that may stand once at most once, reads back as
// the record, and keeps what the server holds beyond our fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/vcard.h"
#include "sync/card_record.h"

namespace tolvane {
namespace {

std::size_t FieldOf(const char* name) {
  const auto fields = Kind(RecordKind::Person).fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (std::strcmp(fields[i], name) == 0) return i;
  return fields.size();
}

VCard Parsed(const std::string& text) {
  std::string why;
  const auto card = ParseCard(text, why);
  EXPECT_TRUE(card.has_value()) << why;
  return card.value_or(VCard{});
}

std::size_t Count(const VCard& card, const char* name) {
  std::size_t n = 0;
  for (const VProperty& p : card.properties) n += p.name == name;
  return n;
}

TEST(MergedCard, EachEditGivesACardWithOneNameThatReadsBackAsTheRecord) {
  const VCard server = Parsed(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nFN:Smith\r\nN:Smith;;;;\r\nTEL;TYPE=VOICE:1\r\n"
      "X-FOO:bar\r\nEND:VCARD\r\n");
  std::string why;
  const auto stored = StoredRecord(server, why);
  ASSERT_TRUE(stored) << why;
  struct Edit {
    const char* what;
    std::vector<std::pair<const char*, const char*>> fields;
  };
  const Edit edits[] = {
      {"the phone", {{"phone1", "4"}}},
      {"the last name", {{"lastname1", "Green"}}},
      {"the last name and the phone", {{"lastname1", "Green"}, {"phone1", "4"}}},
      {"a first name added", {{"firstname1", "Ann"}}},
      {"the last name emptied, a first name given", {{"lastname1", ""}, {"firstname1", "Ann"}}},
      {"a date of birth added", {{"dob1", "1970-01-01"}}},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    Record record = *stored;
    for (const auto& [field, value] : e.fields) record.fields[FieldOf(field)] = value;
    const VCard merged = MergedCard(server, record);
    EXPECT_EQ(Count(merged, "N"), 1u);
    EXPECT_EQ(Count(merged, "FN"), 1u);
    EXPECT_LE(Count(merged, "BDAY"), 1u);
    EXPECT_EQ(Count(merged, "X-FOO"), 1u);
    const auto back = StoredRecord(Parsed(CardText(merged)), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->fields, record.fields);
  }
}

}  // namespace
}  // namespace tolvane
