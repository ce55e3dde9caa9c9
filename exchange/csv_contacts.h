#pragma once
// Contacts as CSV. Our own layout: a header row with a "Kind" column ("Person", "Company" or
// "Site"), then every field name of the three kinds once, in the kinds' order (a name that a
// Company or a Site shares with a Person, such as "address1", is one column), then "notes1".
// A header of our field names without a Kind column is read the same way, as people (or as
// companies when a row has an organization and no names); a column that has no field of ours
// goes into the notes as "Header: value".
// The reader also takes the CSV files that Google Contacts, Outlook and Thunderbird write, by
// their header rows (the layout that knows most of the columns): their rows are read as vCards
// (csv_layouts.h), so that the mapping of vcard_mapping.h decides their fields and notes lines.
// Dates of birth are made YYYY-MM-DD (dates.h).
// Our layout is safe to open in a spreadsheet: a value that it would run as a formula is
// written with an apostrophe before it, which our reader takes off again (csv_text_mark.h).
// A value whose character set is not UTF-8 is read as UndeclaredToUtf8 says, or its row
// refused; a row that repeats the header row is skipped.

#include <optional>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/byte_source.h"
#include "exchange/csv.h"
#include "exchange/csv_layouts.h"
#include "exchange/foreign_contact.h"

namespace tolvane {

// Our header row, ended by CR LF.
std::string CsvHeader();
// One contact as a row of our layout; the record's text is UTF-8 already.
std::string CsvContactRow(const Record& record);

class CsvContactReader {
 public:
  // `utf8Only` for a file known to be Unicode (by its byte-order mark): every value is UTF-8
  // or its row refused.
  explicit CsvContactReader(ByteSource source, bool utf8Only = false);

  enum class Result {
    Contact,  // `contact` holds the next contact
    Damaged,  // a row that cannot be read; `problem` says why, with its line
    End,      // nothing more (or reading failed: see error())
  };
  // A contact's line is where its row began, for a Damaged row too.
  Result Next(ForeignContact& contact, std::string& problem);
  int error() const { return rows_.error(); }
  // Whether the header row has been read and some column of it is known: otherwise every row
  // is Damaged, and the file holds nothing readable.
  bool HeaderKnown() const;

 private:
  struct Column {
    std::string header;
    unsigned char role = 0;  // what csv_contacts.cpp makes of it
    std::string field;       // our field, for a column that has one
  };
  struct Draft;
  void ReadHeader(const std::vector<std::string>& names);
  void Sort(const std::vector<std::string>& row, Draft& draft) const;
  Result Convert(Draft& draft, ForeignContact& contact, std::string& problem) const;
  // A row of another program's layout, read as a vCard; false for a row that holds nothing.
  bool FromCard(std::vector<std::string>& row, ForeignContact& contact) const;
  std::string Header(std::size_t column) const;
  bool RepeatsHeader(const std::vector<std::string>& row) const;

  CsvReader rows_;
  bool utf8Only_;
  std::vector<Column> columns_;
  bool headerRead_ = false;
  int layout_ = 0;  // which program's header this is
  std::optional<CardFile> cards_;  // for another program's layout
};

}  // namespace tolvane
