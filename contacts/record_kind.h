#pragma once
// The three kinds of contact records and their fixed fields. The field order is the order of
// the lines in the file, of every reader and writer, and of the entry dialogs' tab order.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/record_format.h"  // the marker line

namespace tolvane {

enum class RecordKind { Person = 1, Company = 2, Site = 3 };

struct KindInfo {
  RecordKind kind;
  char digit;                              // carried by the record's marker line
  std::span<const char* const> fields;     // field names, in file order
  std::size_t labelFields;                 // the first fields, which make the display label
};

// The name of a record's notes, which follow its fields, where the fields' names are used: the
// notes memo of the windows and the notes column of a CSV file.
inline constexpr char kNotesName[] = "notes1";

// The most fixed fields a kind has: a Person's.
inline constexpr std::size_t kMostFields = 19;

const KindInfo& Kind(RecordKind kind);
// The kind a marker line's digit names, or nullptr for any other character.
const KindInfo* KindOfDigit(char digit);
// Every kind, in digit order.
std::span<const KindInfo> Kinds();
// The place of the field named `field` among its kind's fields; their count for a name that the
// kind has no field of.
std::size_t FieldIndex(RecordKind kind, std::string_view field);

// One record as the entry dialogs and information windows hold it.
struct Record {
  RecordKind kind = RecordKind::Person;
  std::vector<std::string> fields;  // Kind(kind).fields.size() values, in file order
  std::string notes;                // notes lines joined by CR LF, nothing after the last
};

// The marker line that opens a record: "!", the byte 0xFF and the kind digit.
std::string MarkerLine(RecordKind kind);

}  // namespace tolvane
