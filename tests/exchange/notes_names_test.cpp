// The names that an import's notes give the values no field holds: a field's second line
// goes to the notes under the field's name, for every field of every kind, and a vCard's
// leftover N and ADR parts take the names of the fields they would have filled.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/import.h"
#include "exchange/notes_names.h"
#include "support/card_record.h"

namespace tolvane {
namespace {

const std::map<std::string, std::string> kNames = {
    {"lastname1", "Last name"}, {"firstname1", "First name"}, {"nick1", "Nickname"},
    {"nick2", "Nickname"},      {"nick3", "Nickname"},        {"dob1", "Date of birth"},
    {"address1", "Address"},    {"apt1", "Apartment"},        {"city1", "City"},
    {"state1", "State"},        {"country1", "Country"},      {"zip1", "Zip code"},
    {"phone1", "Phone"},        {"phone2", "Phone"},          {"fax1", "Fax"},
    {"title1", "Title"},        {"company1", "Company"},      {"email1", "E-mail"},
    {"ws1", "Web site"},        {"Name1", "Name"},            {"Address1", "Address"},
};

TEST(NotesNames, ASecondLineOfEveryFieldOfEveryKindGoesToTheNotesUnderItsNameAndBackIntoIt) {
  for (const KindInfo& kind : Kinds()) {
    for (std::size_t i = 0; i < kind.fields.size(); ++i) {
      ForeignContact contact;
      contact.record = {kind.kind, std::vector<std::string>(kind.fields.size(), "x"), "before"};
      contact.record.fields[i] = "first\nsecond";
      std::string why;
      const auto stored = StorableContact(contact, why);
      ASSERT_TRUE(stored) << why;
      EXPECT_EQ(stored->fields[i], "first");
      ASSERT_TRUE(kNames.count(kind.fields[i])) << kind.fields[i];
      // A name that two fields share is told apart by the field's place among them.
      std::string name = kNames.at(kind.fields[i]);
      int same = 0;
      for (std::size_t j = 0; j <= i; ++j) same += kNames.at(kind.fields[j]) == name;
      if (same > 1) name += " " + std::to_string(same);
      EXPECT_EQ(stored->notes, "before\r\n" + name + " line 2: second") << kind.fields[i];
      // Export gives the field its second line back, and import keeps the same record.
      const VCard card = CardOfRecord(*stored, VCardVersion::V3);
      const auto again = StorableContact(ContactOfCard(card), why);
      ASSERT_TRUE(again) << why;
      EXPECT_EQ(again->fields, stored->fields) << kind.fields[i];
      EXPECT_EQ(again->notes, stored->notes) << kind.fields[i];
    }
  }
}

// A card's values beyond the fields are named in the notes as the fields they would fill.
TEST(NotesNames, AVCardsLeftoverValuesAreNamedAsTheFieldsTheyWouldFill) {
  const std::string text =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nN:Jones;Bea;;;\r\nFN:Ann B. Smith\r\n"
      "NICKNAME:Annie\r\nNICKNAME:Bee\r\nADR:;;1 Road;Oslo;;;Norway\r\nADR:;;2 Street;Bergen;;;\r\n"
      "TEL:1\r\nTEL:2\r\nTEL:3\r\nEMAIL:a@example.org\r\nEMAIL:b@example.org\r\n"
      "URL:https://a.example\r\nURL:https://b.example\r\nTITLE:Chair\r\nTITLE:Clerk\r\nEND:VCARD\r\n";
  const std::string notes = testing::RecordOfCard(text).notes;
  for (const std::string& line : std::vector<std::string>
       {std::string("Name parts: Jones; Bea"), "Full name: Ann B. Smith", kNames.at("nick1") + ": Bee",
        kNames.at("address1") + ": ; ; 2 Street; Bergen", kNames.at("phone1") + ": 3",
        kNames.at("email1") + ": b@example.org", kNames.at("ws1") + ": https://b.example",
        kNames.at("title1") + ": Clerk"})
    EXPECT_NE(("\r\n" + notes + "\r\n").find("\r\n" + line + "\r\n"), std::string::npos) << line << " in " << notes;
}

}  // namespace
}  // namespace tolvane
