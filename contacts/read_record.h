#pragma once
// Fetching one record by its ordinal, line by line through info.dat's handle by the rule of
// record_reader.h. The file is read forward from its first line each time.
// LocateRecord leaves info.dat open; the caller closes it after ReadFixedFields and ReadNotes.

#include <cstddef>
#include <string>
#include <vector>

#include "contacts/contact_files.h"

namespace tolvane {

// Opens info.dat and walks to the marker line of record k (1-based). Returns its kind digit,
// or an empty string when the marker line has no third character. Throws IndexMismatch when
// the file holds fewer than k records.
std::string LocateRecord(ContactFiles& files, std::size_t k);
// The fixed field values of the located record: the 19, 12 or 2 lines after its marker line,
// as stored. A record cut short, by the end of the file or by the next record's marker line,
// gives empty values for the missing lines.
std::vector<std::string> ReadFixedFields(ContactFiles& files, char digit);
// The notes text: the lines up to the next marker line, joined with CR LF; empty when the next
// line is a marker line or there is none.
std::string ReadNotes(ContactFiles& files);

}  // namespace tolvane
