// Import reads a vCard file in parts of about a megabyte on several cores, each part counting
// its own lines: a file many parts long, in each kind of line end, with a byte-order mark, a
// damaged card and a duplicate far past the first part, must give what one reader over the
// whole file gives, in the same order and with the same line numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/record_lines.h"
#include "exchange/byte_source.h"
#include "exchange/import.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"
#include "support/refused_threads.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::TempDir;

struct Built {
  std::string text;
  std::size_t brokenLine = 0, nextBeginLine = 0;  // the card without END, and the BEGIN after it
  std::size_t duplicateLine = 0;                  // the second copy of card 5
};

// About 6 MiB of cards of many sizes, so that the parts are cut at every place of a card and
// the buffers of the first parts are read into again.
Built BuildFile(const std::string& end) {
  Built b;
  b.text = "\xEF\xBB\xBF";
  std::size_t line = 1;
  const auto put = [&](const std::string& l) {
    b.text += l + end;
    ++line;
  };
  const auto card = [&](int i) {
    put("BEGIN:VCARD");
    put("VERSION:3.0");
    put("N:Person" + std::to_string(i) + ";Ann;;;");
    put("EMAIL:ann" + std::to_string(i) + "@example.org");
    put("TITLE:" + std::string(static_cast<std::size_t>(i * 37 % 700), static_cast<char>('a' + i % 26)));
    put("END:VCARD");
  };
  for (int i = 0; b.text.size() < (std::size_t{6} << 20); ++i) {
    if (i == 4000) {  // past the first part
      b.brokenLine = line;
      put("BEGIN:VCARD");
      put("N:Broken;;;;");
      b.nextBeginLine = line;
    }
    if (i == 6000) {
      b.duplicateLine = line;
      card(5);
    }
    card(i);
  }
  b.text.resize(b.text.size() - end.size());  // the last line without its end
  return b;
}

// What one reader over the whole text gives: the records' bytes as the file holds them, and
// the lines of the cards it could not read.
std::string RecordsOfOneReader(const std::string& text, std::vector<std::size_t>& damaged) {
  VCardReader reader(MemorySource(text));
  VCard card;
  std::string problem, records;
  for (;;) {
    const auto result = reader.Next(card, problem);
    if (result == VCardReader::Result::End) break;
    if (result == VCardReader::Result::Damaged) {
      damaged.push_back(card.line);
      continue;
    }
    std::string why;
    const auto record = StorableContact(ContactOfCard(card), why);
    if (record) records += EncodeRecord(*record) + "\r\n";
  }
  return records;
}

std::size_t Count(const std::string& records) {
  std::size_t n = 0;
  for (std::size_t at = records.find("!\xFF"); at != std::string::npos; at = records.find("!\xFF", at + 1)) ++n;
  return n;
}

TEST(ImportParts, AFileManyPartsLongGivesWhatOneReaderGivesInEveryLineEnd) {
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(end == "\r\n" ? "CR LF" : end == "\n" ? "LF" : "CR");
    TempDir dir;
    const Built b = BuildFile(end);
    dir.Write("cards.vcf", b.text);
    std::vector<std::size_t> damaged;
    const std::string expected = RecordsOfOneReader(b.text, damaged);
    ASSERT_EQ(damaged, std::vector<std::size_t>{b.brokenLine});

    for (const bool allowDuplicates : {true, false}) {
      const std::string folder = allowDuplicates ? "all" : "new";
      std::filesystem::create_directory(dir / folder);
      ContactFiles files(dir / folder);
      ImportOptions options;
      options.allowDuplicates = allowDuplicates;
      const std::vector<std::string> paths = {dir / "cards.vcf"};
      const ImportReport report = ImportFiles(files, paths, options);

      ASSERT_EQ(report.refused.size(), 1u);
      EXPECT_EQ(report.refused[0].line, b.brokenLine);
      EXPECT_EQ(report.refused[0].why, "BEGIN:VCARD at line " + std::to_string(b.nextBeginLine) + " before END:VCARD");
      const std::string dat = dir.Read(folder + "/info.dat");
      EXPECT_EQ(report.imported + (allowDuplicates ? 0 : 1), Count(expected));
      if (allowDuplicates) {
        EXPECT_TRUE(report.skipped.empty());
        EXPECT_TRUE(dat == expected) << "the records differ from one reader's, or their order";
        continue;
      }
      ASSERT_EQ(report.skipped.size(), 1u);
      EXPECT_EQ(report.skipped[0].line, b.duplicateLine);
      EXPECT_EQ(report.skipped[0].name, "Person5, Ann");
      // The same records but the second copy of card 5.
      std::vector<std::size_t> ignored;
      Built without = b;
      const std::size_t at = without.text.find("BEGIN:VCARD" + end + "VERSION:3.0" + end + "N:Person5;");
      const std::size_t copy = without.text.find("BEGIN:VCARD" + end + "VERSION:3.0" + end + "N:Person5;", at + 1);
      ASSERT_NE(copy, std::string::npos);
      without.text.erase(copy, without.text.find("END:VCARD", copy) + 9 + end.size() - copy);
      EXPECT_TRUE(dat == RecordsOfOneReader(without.text, ignored)) << "the duplicate was stored, or another lost";
    }
  }
}

// With no thread to spare, the part that reads the file reads every part itself, in order, and
// the line numbers come out the same.
TEST(ImportParts, TheLinesAreTheSameWhenNoThreadCanBeStarted) {
  TempDir dir;
  const Built b = BuildFile("\r\n");
  dir.Write("cards.vcf", b.text);
  const testing::RefusedThreads refused(1);
  ContactFiles files(dir.path());
  ImportOptions options;
  const std::vector<std::string> paths = {dir / "cards.vcf"};
  const ImportReport report = ImportFiles(files, paths, options);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].line, b.brokenLine);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].line, b.duplicateLine);
}

}  // namespace
}  // namespace tolvane
