#pragma once
// Entries that are the same person or company, and one record made of several. Plain C++.
//
// Two records are the same when they are of one kind and share
//   - an e-mail address (the E-mail field's or one of an "E-mail: ..." notes line), without
//     regard to case;
//   - a phone number (Phone 1 or Phone 2; a fax is often a whole office's): the same digits,
//     the rest of what is written set aside. A number written with "+" or "00" before it is
//     the same as one written without, when the country code (one to three digits after the
//     "+") stands for the national trunk "0" of the other: "+49 30 1234567" is "030 1234567".
//     A number of fewer than six digits (an extension) makes no one the same;
//   - or a name: a Person's last and first names together, a Company's or a Site's name, on
//     the first level of the collation as Find compares (no case, no accents: "ß" is "ss"),
//     with everything but letters and digits left out ("O'Brien" is "obrien", "Schröder,
//     Zoë" the same as "schroder zoe").
// Being the same carries on: records that share a phone with one of a group are in it too.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "contacts/record_kind.h"

namespace tolvane {

// The ordinals (from 1, in file order) of each group of two or more records that are the same,
// the groups in the order of their first records. `records[i]` is record i + 1, nothing for a
// record of no known kind, which is in no group.
std::vector<std::vector<std::size_t>> FindDuplicates(std::span<const std::optional<Record>> records);

// The key by which a phone number is compared (its digits, without a trunk "0" or an
// international prefix), and whether it was written as an international number; empty for
// one that makes no one the same.
struct PhoneKey {
  std::string digits;
  bool international = false;
};
PhoneKey PhoneKeyOf(std::string_view phone);
// A name as it is compared: empty when nothing of it counts.
std::string NameKeyOf(std::string_view name);

// One record with every value of `records` (one or more, all of one kind): the first one's, each empty field
// filled from the first of the others that has it (a kind's address parts go together, as one
// address). Each value of the others that the record does not hold goes into its notes as a
// line of the notes form ("Phone: 555-0100", "E-mail: a@b.example", "Address: ; ; Kaj 1;
// Göteborg"; a field that the form has no caption for as "Last name: Smith"), followed by the
// other record's notes; a line that the notes hold already is not written again, and the
// others' "UID:" and "Types:" lines, which speak of their own cards and fields, are left out.
Record MergeRecords(std::span<const Record> records);

}  // namespace tolvane
