#pragma once
// Our three kinds as vCards, and vCards as our kinds. The text on both sides is UTF-8; the
// importer and the exporter convert it from and to the contact file's Windows-1252.
//
// Which fields go to which property is one table (vcard_mapping.cpp, kSlots): per kind, each
// field names a property, which of its occurrences (the first or second voice telephone, the
// first fax), and which component of a structured value (N, ADR, ORG) or of a list
// (NICKNAME). A card goes to the kind that it says it is (KIND:org or X-ABShowAs:COMPANY for
// a Company, X-TOLVANE-KIND:site for a Site); a card without that says it by what it holds:
// no names but an organization is a Company, no names and nothing but a title and a web
// address is a Site, anything else a Person. What has no field of its own goes into the notes
// as "Label: value" lines after the card's own NOTE, so that nothing is lost silently.
//
// Export writes what import reads back as the same record: every field in its slot, an empty
// voice telephone before a second one when the first is empty, nick names by their place in
// the NICKNAME list, the date of birth as BDAY only when it is a date (YYYY-MM-DD or
// YYYYMMDD), otherwise as BDAY;VALUE=text in 4.0 and as X-TOLVANE-DOB in 3.0.

#include "exchange/foreign_contact.h"
#include "exchange/vcard.h"

namespace tolvane {

// Where a card's UID is kept: in the record's notes ("UID: ..."), or by the caller, as the sync
// keeps it in its state.
enum class CardUid { InNotes, Elsewhere };
ForeignContact ContactOfCard(const VCard& card, CardUid uid = CardUid::InNotes);
// The card of a record. Its UID is the one its notes keep, or else one made of the record
// (RecordUid), unless `madeUid` leaves that out for a format that has no place for it.
enum class MadeUid { Write, Leave };
VCard CardOfRecord(const Record& record, VCardVersion version, MadeUid madeUid = MadeUid::Write);

// The UID that export gives a record whose notes hold none: a UUID made of the record's
// kind, fields and notes (UTF-8), so that it stays the same while the record does.
std::string RecordUid(const Record& record);
// Takes out of a record (UTF-8) read from a card the notes line of the card's UID when that
// UID is the one export made of the record itself, which the next export makes again.
void DropMadeUid(Record& record);

// Where field `field` of a `kind` record goes in a card: its property ("TEL"), the part of a
// structured value or of a list it fills (-1 for the whole value), and whether it is the fax.
struct FieldProperty {
  const char* property;
  int component;
  bool fax;
};
FieldProperty PropertyOfField(RecordKind kind, std::size_t field);

}  // namespace tolvane
