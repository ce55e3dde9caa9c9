#pragma once
// Cards and our records, for the sync: a card as the contact file stores it (as an import
// stores it), whether a record and a card hold the same contact, and the card to send for a
// record: a new one, or the server's last copy with our fields put in, so that what the
// server holds beyond our fields (pictures, a third telephone, X- properties, groups) stays.

#include <optional>
#include <string>

#include "contacts/record_kind.h"
#include "exchange/vcard.h"

namespace tolvane {

// The card's one contact from its text, or nothing with `why` set.
std::optional<VCard> ParseCard(const std::string& text, std::string& why);
// The record the contact file would hold for `card`, or nothing with `why` saying what it
// cannot hold.
std::optional<Record> StoredRecord(const VCard& card, std::string& why);
// What makes two records the same contact for the sync: their kind, fields and notes lines,
// the notes lines in any order.
std::string ContactKey(const Record& record);
// The card's UID, or empty.
std::string UidOf(const VCard& card);
// The label of a record (Windows-1252) in UTF-8, for the report.
std::string NameOf(const Record& record);
// The label that the card's contact has or would have here, UTF-8, also for a card that the
// file cannot hold.
std::string LabelOfCard(const VCard& card);

// A new card for `record` (Windows-1252) with the UID `uid`.
std::string NewCardText(const Record& record, const std::string& uid);
// The server's card `server` with the fields of `record` put in. Every field of `record` is
// read back from the result as it is, and so are the notes lines, except a line that a
// property of the card makes (a third telephone's) which the record no longer holds: the
// property stays, and the line comes back.
VCard MergedCard(const VCard& server, const Record& record);
std::string CardText(const VCard& card);

}  // namespace tolvane
