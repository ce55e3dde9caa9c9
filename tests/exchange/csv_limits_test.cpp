// The CSV reader's bounds (input_limits.h), at each bound and one byte or one field over it,
// and the text mark that keeps a spreadsheet from running a value of our layout as a formula.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/csv.h"
#include "exchange/csv_contacts.h"
#include "exchange/input_limits.h"

namespace tolvane {
namespace {

struct Row {
  std::vector<std::string> fields;
  std::size_t line;
  std::string problem;
};

std::vector<Row> ReadRows(const std::string& text) {
  CsvReader reader(MemorySource(text));
  std::vector<Row> rows;
  std::vector<std::string> row;
  while (reader.Next(row)) rows.push_back({row, reader.line(), reader.problem()});
  EXPECT_EQ(reader.error(), 0);
  return rows;
}

std::string Commas(std::size_t n) { return std::string(n, ','); }

struct BoundCase {
  const char* what;
  std::string row;      // the first row, ended by CR LF here
  std::size_t columns;  // what it holds when it is within the bounds
  const char* problem;  // empty when it is within them
};

TEST(CsvLimits, ARowAtEachBoundIsReadAndOneOverIsRefusedWithItsLine) {
  const std::string field(kMaxCsvField, 'x');
  const std::string quoted = "\"" + std::string(kMaxCsvField - 1, 'y') + "\"\"\"";  // a doubled quote at the end
  std::string fullRow;  // four fields of the largest size: the largest row
  for (int i = 0; i < 4; ++i) fullRow += (i ? "," : "") + field;
  const std::vector<BoundCase> cases = {
      {"a field at the bound", field, 1, ""},
      {"a quoted field at the bound", quoted, 1, ""},
      {"a field one byte over", field + "x", 0, "line 2: a field is over 16 MiB"},
      {"a quoted field one byte over", "\"a" + field + "\"", 0, "line 2: a field is over 16 MiB"},
      {"a row at the bound", fullRow, 4, ""},
      {"a row one byte over", fullRow + ",z", 0, "line 2: the row is over 64 MiB"},
      {"as many fields as the bound", Commas(kMaxCsvColumns - 1), kMaxCsvColumns, ""},
      {"one field more", Commas(kMaxCsvColumns), 0, "line 2: the row has over 4096 fields"},
      {"a great many more", Commas(kMaxCsvColumns * 100), 0, "line 2: the row has over 4096 fields"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Row> rows = ReadRows("first\r\n" + c.row + "\r\nafter,it\r\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].line, 2u);
    EXPECT_EQ(rows[1].problem, c.problem);
    EXPECT_EQ(rows[1].fields.size(), c.columns);
    if (c.columns == 1) {
      EXPECT_EQ(rows[1].fields[0].size(), kMaxCsvField);
    }
    // Reading goes on after the row, on the right line.
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"after", "it"}));
    EXPECT_EQ(rows[2].line, 3u);
    EXPECT_EQ(rows[2].problem, "");
  }
}

TEST(CsvLimits, ARowOverABoundIsADamagedContactOfItsLine) {
  const std::string text = "Kind,lastname1\r\nPerson,Ann\r\nPerson," + std::string(kMaxCsvField + 1, 'x') +
                           "\r\nPerson,Bob\r\n";
  CsvContactReader reader(MemorySource(text));
  ForeignContact contact;
  std::string problem;
  ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact);
  ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Damaged);
  EXPECT_EQ(contact.line, 3u);
  EXPECT_EQ(problem, "line 3: a field is over 16 MiB");
  ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact);
  EXPECT_EQ(contact.record.fields[0], "Bob");
  EXPECT_EQ(contact.line, 4u);
}

// A value of each kind as our layout writes it, and back.
struct MarkCase {
  std::string value;
  std::string cell;  // as written in the file, before CSV's own quoting
};

TEST(CsvLimits, AValueASpreadsheetWouldRunIsMarkedAsTextAndReadBackAsItWas) {
  const std::vector<MarkCase> cases = {
      {"=1+2", "'=1+2"},
      {"=HYPERLINK(\"http://evil.example\")", "'=HYPERLINK(\"http://evil.example\")"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3+cmd", "'-2+3+cmd"},
      {"-Smith", "'-Smith"},
      {"'quoted", "''quoted"},
      {"''", "'''"},
      {"'", "''"},
      {"+41 44 000 00 00", "+41 44 000 00 00"},  // telephone numbers stay as they are
      {"+1 (555) 010-0100", "+1 (555) 010-0100"},
      {"-1.5/2", "-1.5/2"},
      {"-", "-"},
      {"+", "+"},
      {"a=b", "a=b"},  // only the first character counts
      {"O'Neil", "O'Neil"},
      {" =1", " =1"},
      {"\t=1", "\t=1"},
      {"", ""},
  };
  std::string file = CsvHeader();
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.value);
    // In a field, the notes, and the name of a Site.
    const Record person{RecordKind::Person, {c.value, "x", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}, c.value};
    const Record site{RecordKind::Site, {c.value, "https://x.example"}, ""};
    const std::vector<std::string> cells{c.cell};
    const std::string quoted = CsvRow(cells).substr(0, CsvRow(cells).size() - 2);
    EXPECT_EQ(CsvContactRow(person), "Person," + quoted + ",x" + std::string(20, ',') + quoted + "\r\n");
    file += CsvContactRow(person) + CsvContactRow(site);
  }
  CsvContactReader reader(MemorySource(file));
  ForeignContact contact;
  std::string problem;
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact) << problem;
    EXPECT_EQ(contact.record.fields[0], c.value);
    EXPECT_EQ(contact.record.notes, c.value);
    ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact) << problem;
    EXPECT_EQ(contact.record.kind, RecordKind::Site);
    EXPECT_EQ(contact.record.fields[0], c.value);
  }
  EXPECT_EQ(reader.Next(contact, problem), CsvContactReader::Result::End);
}

// Only our own layout has the mark: another program's file keeps its apostrophes.
TEST(CsvLimits, OnlyOurLayoutTakesTheMarkOff) {
  CsvContactReader reader(MemorySource("First Name,Last Name,Primary Email\r\n'Ann,'=x,a@b.example\r\n"));
  ForeignContact contact;
  std::string problem;
  ASSERT_EQ(reader.Next(contact, problem), CsvContactReader::Result::Contact) << problem;
  EXPECT_EQ(contact.record.fields[0], "'=x");
  EXPECT_EQ(contact.record.fields[1], "'Ann");
}

}  // namespace
}  // namespace tolvane
