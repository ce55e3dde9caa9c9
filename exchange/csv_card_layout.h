#pragma once
// Another program's CSV layout (Outlook's, Google's) told as parts of vCard properties, so that
// its rows are read, and our records written, through the one mapping of vcard_mapping.h: a
// row becomes a VCard that ContactOfCard takes apart, and a record's CardOfRecord is put into
// the columns by property and type.
//
// Columns of one structured property (N, ADR, ORG) with the same types and label are the parts
// of one value; every other column is a value of its own. A column of no property goes to the
// notes as "Header: value", and so does a column that the layout does not know.

#include <span>
#include <string>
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
};

// A label of a typed column and the TYPE values it stands for ("Work Fax", "WORK,FAX").
struct TypeLabel {
  const char* label;
  const char* types;
};

struct CardLayout {
  std::vector<CardColumn> columns;
  std::span<const TypeLabel> labels;  // for the columns with a typeColumn
  bool byteOrderMark = false;         // the file starts with one, for the program to know UTF-8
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

}  // namespace tolvane
