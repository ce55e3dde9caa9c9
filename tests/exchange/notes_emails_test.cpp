// The e-mail addresses of a record's notes: exactly the lines "E-mail: address" and
// "E-mail (types): address", and those that import writes for the addresses a card's field
// did not take.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/notes_emails.h"
#include "support/card_record.h"

namespace tolvane {
namespace {

TEST(NotesEmails, OnlyTheCaptionOptionalTypesAndColonMakeAnAddress) {
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"E-mail: a@b.example", "a@b.example"},
      {"E-mail (work): a@b.example", "a@b.example"},
      {"E-mail (home, pref): x@y.example", "x@y.example"},
      {"E-mail (my (old) one): x@y.example", "x@y.example"},  // a label with parentheses
      {"E-mail: two words", "two words"},                     // the rest of the line
      {"E-mail:  a@b.example", " a@b.example"},               // nothing is trimmed
      {"E-mail:", std::nullopt},
      {"E-mail: ", std::nullopt},                // no address
      {"E-mail (work): ", std::nullopt},
      {"E-mail:a@b.example", std::nullopt},      // ": " it is
      {"E-mail () : a@b.example", std::nullopt},
      {"E-mail (): a@b.example", std::nullopt},  // no types in the parentheses
      {"E-mail (work) a@b.example", std::nullopt},
      {"E-mail (work: a@b.example", std::nullopt},
      {"E-mail(work): a@b.example", std::nullopt},
      {"e-mail: a@b.example", std::nullopt},     // the caption, to the letter
      {"E-Mail: a@b.example", std::nullopt},
      {"Email: a@b.example", std::nullopt},
      {"E-mails: a@b.example", std::nullopt},
      {"E-mail addresses: see below", std::nullopt},
      {" E-mail: a@b.example", std::nullopt},    // at the start of the line only
      {"Old E-mail: a@b.example", std::nullopt},
      {"Phone (work): 555", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, email] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(EmailOfNotesLine(line), email);
  }
}

TEST(NotesEmails, EachLineOfTheNotesInOrder) {
  EXPECT_EQ(NotesEmails("met at the fair\r\nE-mail (work): w@x.example\r\nPhone: 1\r\n"
                        "E-mail: p@x.example\r\nsee E-mail: n@x.example"),
            (std::vector<std::string>{"w@x.example", "p@x.example"}));
  EXPECT_EQ(NotesEmails("E-mail: last@x.example"), std::vector<std::string>{"last@x.example"});
  // An LF alone is a byte of the line, not a line end.
  EXPECT_EQ(NotesEmails("note\nE-mail: a@x.example"), std::vector<std::string>{});
  EXPECT_EQ(NotesEmails(""), std::vector<std::string>{});
}

TEST(NotesEmails, FindsTheAddressesThatImportPutIntoTheNotes) {
  const std::string text =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEMAIL:first@x.example\r\n"
      "EMAIL;TYPE=WORK:work@x.example\r\nEMAIL;TYPE=HOME,PREF:home@x.example\r\n"
      "item1.EMAIL:other@x.example\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
      "TEL;TYPE=WORK:1\r\nTEL;TYPE=HOME:2\r\nTEL;TYPE=CELL:3\r\nEND:VCARD\r\n";
  const Record record = testing::RecordOfCard(text);
  // The preferred address fills the field; the others, with their types, go to the notes.
  EXPECT_EQ(record.fields[FieldIndex(RecordKind::Person, "email1")], "home@x.example");
  EXPECT_EQ(NotesEmails(record.notes),
            (std::vector<std::string>{"first@x.example", "work@x.example", "other@x.example"}))
      << record.notes;
}

}  // namespace
}  // namespace tolvane
