// Import of what files really hold: control characters, bytes that are not UTF-8, UTF-16 and
// UTF-32 with and without their marks, files joined one after the other, CSV rows over the
// reader's bounds, and files that hold no contact at all. Each through ImportFiles on a file's
// bytes, with info.dat checked byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/input_limits.h"
#include "exchange/text_form.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"
#include "support/temp_dir.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;
using namespace std::string_literals;

std::string Card(const std::string& lines, const std::string& version = "3.0") {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

const std::string kJane = Card("N:Doe;Jane;;;\r\nEMAIL:jane@example.org\r\n");
// The record kJane becomes.
const std::string kJaneRecord =
    "!\xFF" "1\r\nDoe\r\nJane\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "jane@example.org\r\n\r\n\r\n";
const std::string kMark = "\xEF\xBB\xBF";

// A Person's record with these names and notes, its other fields empty.
std::string PersonRecord(const std::string& last, const std::string& first, const std::string& notes) {
  std::string r = "!\xFF" "1\r\n" + last + "\r\n" + first + "\r\n";
  for (int field = 2; field < 19; ++field) r += "\r\n";
  return r + notes + "\r\n";
}

ImportReport Import(const TempDir& dir, const std::string& name, ImportOptions options = {}) {
  ContactFiles files(dir.path());
  const std::vector<std::string> paths = {dir / name};
  return ImportFiles(files, paths, options);
}

// UTF-8 text in UTF-16 or UTF-32; ASCII and Latin-1 letters are enough here.
std::string Widen(const std::string& latin1, TextForm form, bool mark) {
  const bool wide = form == TextForm::Utf32LE || form == TextForm::Utf32BE;
  const bool little = form == TextForm::Utf16LE || form == TextForm::Utf32LE;
  const std::size_t width = wide ? 4 : 2;
  std::string out;
  const auto put = [&](unsigned char c) {
    std::string unit(width, '\0');
    unit[little ? 0 : width - 1] = static_cast<char>(c);
    out += unit;
  };
  if (mark) {
    std::string bom(width, '\0');
    bom[little ? 0 : width - 1] = '\xFF';
    bom[little ? 1 : width - 2] = '\xFE';
    out += bom;
  }
  for (char c : latin1) put(static_cast<unsigned char>(c));
  return out;
}

struct Case {
  const char* what;
  const char* name;       // the file's name
  std::string bytes;      // what it holds
  std::size_t imported;   // contacts imported
  std::string refused;    // what the one refused contact's reason says; empty for none
  std::size_t line = 0;   // the refused contact's line
  std::string stored = "";  // what info.dat holds then; kJaneRecord when empty and one is imported
};

TEST(ImportInput, WhatAFileHoldsIsStoredAsItIsOrRefusedAndNamed) {
  const std::string fifty(50, '\0');
  const std::string csvHeader = "Kind,lastname1,firstname1,notes1\r\n";
  const std::vector<Case> cases = {
      // Control characters: refused, whichever field or line holds them, and named.
      {"NUL in a name", "a.vcf", Card("N:Do\0e;Jane;;;\r\n"s), 0, "control character 0x00", 1},
      {"fifty NULs before a marker in the notes", "a.vcf",
       Card("N:Doe;;;;\r\nNOTE:x\\n" + fifty + "!\xC3\xBF" "1\r\n"), 0, "control character 0x00", 1},
      {"a bell in a street", "a.vcf", Card("N:Doe;;;;\r\nADR:;;Main\x07St;;;;\r\n"), 0, "control character 0x07", 1},
      {"a vertical tab", "a.vcf", Card("N:Doe;;;;\r\nTITLE:a\x0B" "b\r\n"), 0, "control character 0x0B", 1},
      {"a form feed in a CSV field", "a.csv", csvHeader + "Person,Doe,J\x0C" "ane,\r\n", 0, "control character 0x0C", 2},
      {"an escape in a CSV note", "a.csv", csvHeader + "Person,Doe,Jane,\"a\r\n\x1B[31m\"\r\n", 0, "control character 0x1B", 2},
      {"0x1F", "a.csv", csvHeader + "Person,Doe\x1F,,\r\n", 0, "control character 0x1F", 2},
      {"0x1A keeps its own reason", "a.vcf", Card("N:Doe;;;;\r\nNOTE:a\x1A\r\n"), 0, "0x1A, which ends the file", 1},
      {"TAB and DEL are text", "a.vcf", Card("N:Doe;;;;\r\nNOTE:a\tb\x7F\r\n"), 1, "", 0,
       PersonRecord("Doe", "", "a\tb\x7F")},
      // Bytes that are not UTF-8 where UTF-8 is meant: refused, never other letters.
      {"CHARSET=UTF-8 that is not", "a.vcf", Card("N;CHARSET=UTF-8:M\xC3\xBC\xFFller;;;;\r\n"), 0,
       "N holds bytes that are not UTF-8", 3},  // the line of the property, named once
      {"4.0 that is not", "a.vcf", Card("N:M\xFCller;;;;\r\n", "4.0"), 0, "N holds bytes that are not UTF-8", 3},
      {"UTF-8 mixed with Windows-1252", "a.vcf", Card("N:M\xC3\xBCller \xFC;;;;\r\n"), 0, "not UTF-8", 3},
      {"a CSV value mixed", "a.csv", csvHeader + "Person,M\xC3\xBC\xFF,,\r\n", 0, "a value holds bytes that are not UTF-8", 2},
      {"a marked UTF-8 file with Windows-1252", "a.csv", kMark + csvHeader + "Person,M\xFCller,,\r\n", 0,
       "not UTF-8", 2},
      // ... while an older character set alone is still read as one.
      {"vCard 2.1 in Windows-1252", "a.vcf", Card("N:M\xFCller;;;;\r\n", "2.1"), 1, "", 0,
       PersonRecord("M\xFCller", "", "")},
      {"a CSV in Windows-1252", "a.csv", csvHeader + "Person,M\xFCller,,\r\n", 1, "", 0,
       PersonRecord("M\xFCller", "", "")},
      // UTF-16 and UTF-32.
      {"UTF-16 LE with its mark", "a.vcf", Widen(kJane, TextForm::Utf16LE, true), 1, ""},
      {"UTF-16 LE without", "a.vcf", Widen(kJane, TextForm::Utf16LE, false), 1, ""},
      {"UTF-16 BE with its mark", "a.vcf", Widen(kJane, TextForm::Utf16BE, true), 1, ""},
      {"UTF-16 BE without, told by its first line", "cards.txt", Widen(kJane, TextForm::Utf16BE, false), 1, ""},
      {"UTF-32 LE", "a.vcf", Widen(kJane, TextForm::Utf32LE, true), 1, ""},
      {"UTF-32 BE", "a.vcf", Widen(kJane, TextForm::Utf32BE, true), 1, ""},
      {"a UTF-16 CSV", "a.csv", Widen(csvHeader + "Person,Doe,J\xE4ne,\r\n", TextForm::Utf16LE, true), 1, "", 0,
       PersonRecord("Doe", "J\xE4ne", "")},
      {"UTF-16 with NUL", "a.vcf", Widen(Card("N:Doe;J\0ane;;;\r\n"s), TextForm::Utf16LE, true), 0, "control character 0x00", 1},
      {"UTF-16 with a lone surrogate", "a.vcf",
       Widen(Card("N:Doe;;;;\r\n"), TextForm::Utf16LE, true).insert(2 + 2 * 28, std::string("\x00\xD8", 2)), 0,
       "N holds bytes that are not UTF-8", 3},
      // Files joined: the mark of the second file begins a line.
      {"two exports joined", "a.vcf", kMark + kJane + kMark + Card("N:Roe;Rick;;;\r\n"), 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write(c.name, c.bytes);
    const ImportReport report = Import(dir, c.name);
    EXPECT_EQ(report.imported, c.imported);
    if (c.refused.empty()) {
      EXPECT_TRUE(report.refused.empty()) << report.refused[0].why;
    } else {
      ASSERT_EQ(report.refused.size(), 1u);
      EXPECT_THAT(report.refused[0].why, HasSubstr(c.refused));
      EXPECT_EQ(report.refused[0].line, c.line);
      EXPECT_EQ(report.refused[0].name.find('\0'), std::string::npos);
    }
    const std::string dat = dir.Read("info.dat");
    if (c.imported == 1) {
      EXPECT_EQ(dat, c.stored.empty() ? kJaneRecord : c.stored);
    } else if (c.imported == 0) {
      EXPECT_EQ(dat, "");
    } else {
      EXPECT_THAT(dat, HasSubstr("\r\nRoe\r\nRick\r\n"));
    }
  }
}

TEST(ImportInput, AFileThatHoldsNoContactFailsNamedAsGivenAndNothingIsWritten) {
  std::string program;
  {
    TempDir dir;
    std::filesystem::copy_file("/bin/ls", dir / "ls");
    program = dir.Read("ls");
  }
  struct NoContact {
    const char* what;
    const char* name;
    std::string bytes;
  };
  const std::vector<NoContact> cases = {
      {"a program", "ls", program},
      {"a program named .vcf", "ls.vcf", program},
      {"an empty file", "empty.vcf", ""},
      {"an empty CSV", "empty.csv", ""},
      {"text without a card", "notes.vcf", "Dear Jane,\r\nsee you soon.\r\n"},
      {"our CSV header alone", "book.csv", "Kind,lastname1,notes1\r\n"},
      {"a CSV of no known column", "data.csv", "Foo,Bar\r\n1,2\r\n"},
      {"UTF-32 without its mark", "wide.vcf", Widen(kJane, TextForm::Utf32LE, false)},
      {"a byte-order mark alone", "mark.vcf", kMark},
  };
  for (const NoContact& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("cards.vcf", kJane);
    dir.Write(c.name, c.bytes);
    ContactFiles files(dir.path());
    // Named as the user gave it: here a name relative to the working folder.
    const std::string given = std::filesystem::relative(dir / c.name).string();
    const std::vector<std::string> paths = {dir / "cards.vcf", given};
    try {
      ImportFiles(files, paths, {});
      ADD_FAILURE() << "no error";
    } catch (const NoContactInFile& e) {
      EXPECT_EQ(e.path(), given);
      EXPECT_EQ(MessageFor(e, kCommandLine), given + " holds no contact that Tolvane can read.");
    }
    EXPECT_FALSE(dir.Exists("info.dat"));
  }
}

TEST(ImportInput, ACsvRowOverABoundIsRefusedWithItsLineAndTheRestImported) {
  TempDir dir;
  dir.Write("big.csv", "Kind,lastname1,firstname1\r\nPerson,Doe,Jane\r\nPerson," +
                           std::string(kMaxCsvColumns, ',') + "\r\nPerson,Roe,\"" +
                           std::string(kMaxCsvField + 1, 'x') + "\"\r\nPerson,Poe,Edgar\r\n");
  const ImportReport report = Import(dir, "big.csv");
  EXPECT_EQ(report.imported, 2u);
  ASSERT_EQ(report.refused.size(), 2u);
  EXPECT_EQ(report.refused[0].line, 3u);
  EXPECT_EQ(report.refused[0].why, "the row has over 4096 fields");
  EXPECT_EQ(report.refused[1].line, 4u);
  EXPECT_EQ(report.refused[1].why, "a field is over 16 MiB");
  EXPECT_THAT(dir.Read("info.dat"), HasSubstr("\r\nPoe\r\nEdgar\r\n"));
}

// Our CSV with values a spreadsheet would run: out and in again, info.dat is the same bytes.
TEST(ImportInput, OurCsvWithFormulaLikeValuesComesBackByteForByte) {
  TempDir dir;
  const std::string dat =
      "!\xFF" "1\r\n=1+2\r\n@me\r\n+cmd|' /C calc'!A0\r\n-Smith\r\n'quoted\r\n''\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "+41 44 000 00 00\r\n-1\r\n\r\n=title\r\n\r\n\r\n\r\n=notes\r\n'second line\r\n"
      "!\xFF" "3\r\n-site\r\n@http://x.example\r\n\r\n";
  dir.Write("info.dat", dat);
  ContactFiles files(dir.path());
  ExportOptions csv;
  csv.format = ExportFormat::Csv;
  ExportToFile(files, csv, dir / "out.csv");
  const std::string exported = dir.Read("out.csv");
  EXPECT_THAT(exported, HasSubstr("\r\nPerson,'=1+2,'@me,'+cmd|' /C calc'!A0,'-Smith,''quoted,''',"));
  EXPECT_THAT(exported, HasSubstr(",+41 44 000 00 00,-1,,'=title,"));

  TempDir other;
  ContactFiles again(other.path());
  const std::vector<std::string> paths = {dir / "out.csv"};
  EXPECT_EQ(ImportFiles(again, paths, {}).imported, 2u);
  EXPECT_EQ(other.Read("info.dat"), dat);
  ExportToFile(again, csv, other / "out.csv");
  EXPECT_EQ(other.Read("out.csv"), exported);
}

// The sync stores a server's cards through StorableContact: a control character is refused
// there too, with its reason, whatever field holds it.
TEST(ImportInput, TheSyncsCardsAreRefusedForAControlCharacterWithTheReason) {
  const std::vector<std::string> lines = {"FN:Jane\0Doe\r\n"s, "N:Doe;Jane;;;\r\nNOTE:a\\nb\x01\r\n",
                                          "N:Doe;;;;\r\nTEL:555\x1F" "0100\r\n", "ORG:Acme\x08\r\n"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::string text = Card(line, "4.0");
    VCardReader reader(MemorySource(text));
    VCard card;
    std::string problem;
    ASSERT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
    std::string why;
    EXPECT_FALSE(StorableContact(ContactOfCard(card), why));
    EXPECT_THAT(why, HasSubstr("it holds the control character 0x"));
  }
  const std::string text = Card("N:Doe;Jane;;;\r\nNOTE:tab\there\r\n", "4.0");
  VCardReader reader(MemorySource(text));
  VCard card;
  std::string problem, why;
  ASSERT_EQ(reader.Next(card, problem), VCardReader::Result::Card);
  EXPECT_TRUE(StorableContact(ContactOfCard(card), why)) << why;
}

}  // namespace
}  // namespace tolvane
