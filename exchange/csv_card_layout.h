#pragma once
// Another program's CSV layout (Outlook's, Google's, Thunderbird's) told as parts of vCard properties, so that
// its rows are read, and our records written, through the one mapping of vcard_mapping.h: a
// row becomes a VCard that ContactOfCard takes apart, and a record's CardOfRecord is put into
// the columns by property and type.
//
// Columns of one structured property (N, ADR, ORG) with the same types and label are the parts
// of one value; every other column is a value of its own. A column of no property goes to the
// notes as "Header: value", and so does a column that the layout does not know. The parts of
// BDAY are a year, a month and a day (DateOfParts).
//
// A label column says the types of its group by the layout's labels; "* " before it marks the
// preferred value, as Google's older files do, and a label that no type stands for ("Büro")
// becomes the Apple label (X-ABLabel) of the value's group.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/vcard.h"

namespace tolvane {

struct CardColumn {
  std::string header = {};
  std::string property = {};    // "TEL", "ADR"; empty for a column that no property holds
  std::string types = {};       // the TYPE values it stands for, "WORK,FAX"; empty for none
  int component = -1;      // its part of a structured value (N, ADR, ORG); -1 for the whole value
  std::string label = {};       // a kind of value that vCard has no type for: the X-ABLABEL it gets
  std::string blank = {};       // what the program writes for no value ("0/0/00", "Normal")
  int typeColumn = -1;     // the column whose label gives this one's types ("Phone 1 - Label")
  int repeats = -1;        // a column that this one only repeats, when it holds its value
  // A whole value in one column that stands for its `component` only when no other part of
  // the value has one, and otherwise only repeats them (Google's "Address 1 - Formatted").
  bool insteadOfParts = false;
  int instance = 0;  // which value of its property and types its part is (Google's Address 2)
};

// A label of a typed column and the TYPE values it stands for ("Work Fax", "WORK,FAX").
struct TypeLabel {
  const char* label;
  const char* types;
};

struct CardLayout {
  std::vector<CardColumn> columns = {};
  std::span<const TypeLabel> labels = {};  // for the columns with a typeColumn
  bool byteOrderMark = false;         // the file starts with one, for the program to know UTF-8
  // What parts a column's several values of one kind (Google's " ::: "); empty for none.
  std::string_view valueSeparator = {};
  // Whether export writes the layout, with the spreadsheet guard's marks (csv_text_mark.h)
  // that the reader takes off again.
  bool textMarks = false;
};

// The card of one row. `columns` gives the layout's column of each of the file's, or -1 for
// one it does not know; `headers` names the file's columns, `row` holds trimmed values.
VCard CardOfRow(const CardLayout& layout, std::span<const int> columns,
                std::span<const std::string> headers, std::span<const std::string> row);

// The value of each of the layout's columns for `card`. A property that no free column takes
// goes to the NOTE column as a notes line after the card's own NOTE.
std::vector<std::string> RowOfCard(const CardLayout& layout, const VCard& card);

// The column of the layout whose header is `header`, or -1.
int ColumnNamed(const CardLayout& layout, std::string_view header);

// How a file's columns read in a layout: the layout, and for each of the file's columns the
// layout's column it is, or -1 for one the layout does not know.
struct CardFile {
  CardLayout layout;
  std::vector<int> columns;
};
// A file of a layout whose columns are known by their headers alone.
CardFile FileOf(const CardLayout& layout, std::span<const std::string> headers);

}  // namespace tolvane
