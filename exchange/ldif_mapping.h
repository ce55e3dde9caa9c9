#pragma once
// LDIF entries as vCards, and vCards as LDIF entries, in the attributes that Thunderbird and
// Evolution write for an address book. The mapping to our kinds is vcard_mapping.h's: import
// goes LDIF entry -> VCard -> ContactOfCard, export CardOfRecord -> VCard -> LDIF entry.
//
// One table (ldif_mapping.cpp, kPlaces) says which attribute holds which property, of which
// TEL, ADR or URL type, which of its occurrences (the first or second e-mail address) and
// which component of a structured value; export writes each property to the first row that
// fits it, import reads every row. Thunderbird's date of birth in three attributes (birthyear,
// birthmonth, birthday) is one BDAY, YYYY-MM-DD, or --MM-DD without a year; any other BDAY
// goes out as Evolution's birthDate. A property of ours that no program reads, the producer and
// the X- ones (the kind, a date of birth that is not a date), goes out under its own name as an
// attribute and comes back as itself; an attribute that no row knows becomes an X- property
// of its name ("X-MOZILLAUSEHTMLMAIL"), which the vCard mapping keeps in the notes. What has
// no attribute otherwise (a third address part, a second home address) goes out as
// "description" lines, which import reads as the notes.

#include <optional>
#include <string>
#include <vector>

#include "exchange/ldif.h"
#include "exchange/vcard.h"

namespace tolvane {

// The card of `entry`, with its text made UTF-8 (UndeclaredToUtf8, `utf8Only` for a file known
// to be Unicode), and in `leftOut` what is not read ("jpegPhoto: a URL reference, not
// fetched"); or nothing, with `problem` naming the line of a value that is no text.
std::optional<VCard> CardOfEntry(const LdifEntry& entry, bool utf8Only,
                                 std::vector<std::string>& leftOut, std::string& problem);

// The LDIF entry of `card`: its dn ("cn=<name>,mail=<e-mail>", as Thunderbird writes it), its
// object classes, its attributes, and the empty line that ends it.
std::string EntryOfCard(const VCard& card);

}  // namespace tolvane
