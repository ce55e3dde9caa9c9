#pragma once
// The CSV layouts of Outlook (its English export), of Google Contacts and of Thunderbird. Import
// reads their files (csv_contacts.h) as vCards for the one mapping; export writes Outlook's and
// Google's so that those programs import the file without a column to map. Outlook's file
// starts with a byte-order mark, by which Outlook and Excel know it is UTF-8; Google's has none,
// as Google writes it. Both end their rows with CR LF.
//
// A record goes out as its CardOfRecord, put into the columns by property and type. A Site has
// no kind of its own in those programs: it goes out as an organization with a web page, and
// comes back as a Site when that is all it has.

#include <span>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/csv_card_layout.h"

namespace tolvane {

const CardLayout& OutlookLayout();
const CardLayout& GoogleLayout();
const CardLayout& ThunderbirdLayout();

// A Google file by the patterns of its newer and older headers, with as many numbered groups as
// it has. Outlook's and Thunderbird's files are known by their layouts' headers (FileOf).
CardFile GoogleFile(std::span<const std::string> headers);

// The header row, after the byte-order mark of a layout that has one.
std::string CsvLayoutHeader(const CardLayout& layout);
// One record as a row of the layout; the record's text is UTF-8 already.
std::string CsvLayoutRow(const CardLayout& layout, const Record& record);

}  // namespace tolvane
