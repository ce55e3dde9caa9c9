// Import through the folder: one append, duplicates, a dry run, refused contacts, failures at
// every file-system call, and the real files of other programs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contacts/file_error.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/import_summary.h"
#include "support/faulty_fs.h"
#include "support/refused_threads.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

const char kCards[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nEMAIL:jane@example.org\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Example\r\nURL:http://example.org/\r\nEND:VCARD\r\n";

// The bytes that the two cards above become.
const char kRecords[] =
    "!\xFF" "1\r\nDoe\r\nJane\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "jane@example.org\r\n\r\n\r\n"
    "!\xFF" "3\r\nExample\r\nhttp://example.org/\r\n\r\n";

ImportReport Import(const TempDir& dir, const std::vector<std::string>& names,
                    ImportOptions options = {}) {
  ContactFiles files(dir.path());
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(dir / n);
  return ImportFiles(files, paths, options);
}

TEST(ImportFiles, AppendsEveryCardAndCreatesAMissingFile) {
  TempDir dir;
  dir.Write("cards.vcf", kCards);
  const ImportReport report = Import(dir, {"cards.vcf"});
  EXPECT_EQ(report.imported, 2u);
  EXPECT_EQ(dir.Read("info.dat"), kRecords);
  EXPECT_FALSE(dir.Exists("info.bak"));
}

TEST(ImportFiles, AppendsAfterWhatIsThere) {
  TempDir dir;
  const std::string old = "!\xFF" "3\r\nOld\r\nhttp://old/\r\n\r\n";
  dir.Write("info.dat", old);
  dir.Write("cards.txt", kCards);  // no .vcf ending: told by its first line
  EXPECT_EQ(Import(dir, {"cards.txt"}).imported, 2u);
  EXPECT_EQ(dir.Read("info.dat"), old + kRecords);
}

TEST(ImportFiles, ADryRunWritesNothing) {
  TempDir dir;
  dir.Write("cards.vcf", kCards);
  ImportOptions options;
  options.dryRun = true;
  const ImportReport report = Import(dir, {"cards.vcf"}, options);
  EXPECT_EQ(report.imported, 2u);
  EXPECT_FALSE(dir.Exists("info.dat"));
}

TEST(ImportFiles, SkipsDuplicatesUnlessAllowed) {
  TempDir dir;
  dir.Write("cards.vcf", kCards);
  Import(dir, {"cards.vcf"});
  const ImportReport again = Import(dir, {"cards.vcf", "cards.vcf"});
  EXPECT_EQ(again.imported, 0u);
  ASSERT_EQ(again.skipped.size(), 4u);
  EXPECT_EQ(again.skipped[0].name, "Doe, Jane");
  EXPECT_EQ(dir.Read("info.dat"), kRecords);

  ImportOptions options;
  options.allowDuplicates = true;
  EXPECT_EQ(Import(dir, {"cards.vcf"}, options).imported, 2u);
  EXPECT_EQ(dir.Read("info.dat"), std::string(kRecords) + kRecords);
}

TEST(ImportFiles, RefusesWhatTheFileCannotHoldAndImportsTheRest) {
  TempDir dir;
  dir.Write("mixed.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xD0\x9F\xD1\x91\xD1\x82\xD1\x80;;;;\r\nEND:VCARD\r\n"  // Пётр
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bang;;;;\r\nNOTE:\\n!\xC3\xBFwould begin a record\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fine;;;;\r\nADR:;;line one\\nline two;;;;\r\nEND:VCARD\r\n");
  const ImportReport report = Import(dir, {"mixed.vcf"});
  EXPECT_EQ(report.imported, 1u);
  ASSERT_EQ(report.refused.size(), 2u);
  EXPECT_EQ(report.refused[0].line, 1u);
  EXPECT_THAT(report.refused[0].why, HasSubstr("\xD0\x9F"));
  EXPECT_EQ(report.refused[1].line, 5u);
  EXPECT_THAT(report.refused[1].why, HasSubstr("another record"));
  // The second line of the street went into the notes.
  EXPECT_THAT(dir.Read("info.dat"), HasSubstr("\r\nline one\r\n"));
  EXPECT_THAT(dir.Read("info.dat"), HasSubstr("\r\nAddress line 2: line two\r\n"));

  ImportOptions options;
  options.transliterate = true;
  options.allowDuplicates = true;
  const ImportReport latin = Import(dir, {"mixed.vcf"}, options);
  EXPECT_EQ(latin.imported, 2u);
  ASSERT_EQ(latin.changed.size(), 1u);
  EXPECT_EQ(latin.changed[0].name, "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80");
  EXPECT_THAT(latin.changed[0].why, HasSubstr("Petr"));
  EXPECT_THAT(dir.Read("info.dat"), HasSubstr("\r\nPetr\r\n"));
}

// The second import of the desktop's "Import them in Latin letters": the same file, only the
// contacts refused for their letters, nothing of the first import twice and nothing said again
// of what Latin letters do not mend.
TEST(ImportFiles, OnlyInLatinImportsJustTheContactsRefusedForTheirLetters) {
  TempDir dir;
  dir.Write("mixed.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xD0\x9F\xD1\x91\xD1\x82\xD1\x80;;;;\r\nEND:VCARD\r\n"  // Пётр
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bang;;;;\r\nNOTE:\\n!\xC3\xBFwould begin a record\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fine;;;;\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fine;;;;\r\nEND:VCARD\r\n"  // a duplicate
            "BEGIN:VCARD\r\nN:broken\r\n");                                  // cannot be read
  const ImportReport first = Import(dir, {"mixed.vcf"});
  EXPECT_EQ(first.imported, 1u);
  ASSERT_EQ(first.refused.size(), 3u);
  EXPECT_TRUE(first.refused[0].inLatin);   // Пётр
  EXPECT_FALSE(first.refused[1].inLatin);  // a line that would begin a record
  EXPECT_FALSE(first.refused[2].inLatin);  // the broken card
  EXPECT_TRUE(first.RefusedForLetters());
  const std::string once = dir.Read("info.dat");

  ImportOptions options;
  options.transliterate = options.onlyInLatin = true;
  const ImportReport latin = Import(dir, {"mixed.vcf"}, options);
  EXPECT_EQ(latin.imported, 1u);
  ASSERT_EQ(latin.changed.size(), 1u);
  EXPECT_THAT(latin.changed[0].why, HasSubstr("Petr"));
  EXPECT_TRUE(latin.refused.empty());
  EXPECT_TRUE(latin.skipped.empty());
  EXPECT_FALSE(latin.RefusedForLetters());
  const std::string twice = dir.Read("info.dat");
  EXPECT_TRUE(twice.starts_with(once));
  EXPECT_TRUE(twice.substr(once.size()).starts_with("!\xFF" "1\r\nPetr\r\n")) << twice.substr(once.size());
  EXPECT_EQ(twice.find("Fine", once.size()), std::string::npos) << "Fine imported twice";
}

// The command line's report names its option for a contact refused for its letters; the
// desktop's, which offers a button instead, does not.
TEST(ImportDetails, OnlyTheCommandLinesReportAdvisesTheOption) {
  ImportReport report;
  report.refused.push_back({"/in/cards.vcf", 6, "\xD0\x96", "it holds \"\xD0\x96\", which the contact file cannot hold", true});
  report.refused.push_back({"/in/cards.vcf", 9, "Bang", "it holds a line that would begin another record", false});
  EXPECT_EQ(ImportDetails(report, true),
            "refused: cards.vcf, line 6: \xD0\x96: it holds \"\xD0\x96\", which the contact file cannot hold "
            "(--transliterate writes it in Latin letters)\n"
            "refused: cards.vcf, line 9: Bang: it holds a line that would begin another record\n");
  EXPECT_EQ(ImportDetails(report, false),
            "refused: cards.vcf, line 6: \xD0\x96: it holds \"\xD0\x96\", which the contact file cannot hold\n"
            "refused: cards.vcf, line 9: Bang: it holds a line that would begin another record\n");
}

TEST(ImportFiles, AFileThatCannotBeReadIsNamedAndNothingIsWritten) {
  TempDir dir;
  dir.Write("cards.vcf", kCards);
  ContactFiles files(dir.path());
  const std::vector<std::string> paths = {dir / "cards.vcf", dir / "missing.vcf"};
  try {
    ImportFiles(files, paths, {});
    FAIL() << "no error";
  } catch (const ImportFileError& e) {
    EXPECT_EQ(e.path(), dir / "missing.vcf");
    EXPECT_EQ(e.code(), -ENOENT);
  }
  EXPECT_FALSE(dir.Exists("info.dat"));
}

// Every file-system call of an import made to fail in turn: info.dat is the old file or the old
// file with every imported record, and the error is told.
TEST(ImportFiles, AFailureAtAnyCallLeavesTheOldFileOrTheWholeImport) {
  TempDir dir;
  const std::string old = "!\xFF" "3\r\nOld\r\nhttp://old/\r\n\r\n";
  dir.Write("cards.vcf", kCards);
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  long calls = 0;
  {
    dir.Write("info.dat", old);
    Import(dir, {"cards.vcf"});
    calls = fs.calls();
  }
  ASSERT_GT(calls, 10);
  for (int err : {EIO, ENOSPC}) {
    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + " fails");
      dir.Write("info.dat", old);
      std::filesystem::remove(dir / "info.dat.undo");
      fs.ResetCounts();
      fs.FailCall(n, err);
      bool threw = false;
      try {
        Import(dir, {"cards.vcf"});
      } catch (const FileError&) {
        threw = true;
      }
      fs.FailCall(0, 0);
      // A note left behind is put back by the next writer, as after a kill.
      ContactFiles files(dir.path());
      {
        LockScope lock(files, LockKind::Exclusive);
        RecoverInterruptedAppend(files);
      }
      const std::string now = dir.Read("info.dat");
      EXPECT_TRUE(now == old || now == old + kRecords) << now;
      if (threw) {
        EXPECT_EQ(now, old);
      }
      EXPECT_TRUE(fs.openFds().empty());
    }
  }
}

// The real files of other programs: each imports, with what cannot be stored refused and
// named; with --transliterate nothing is refused that could be read.
TEST(ImportFiles, EveryInteropFileImports) {
  const std::filesystem::path interop = std::filesystem::path(TOLVANE_INTEROP_DIR) / "vcard";
  std::size_t files_seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(interop)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files_seen;
    TempDir dir;
    ContactFiles files(dir.path());
    const std::vector<std::string> paths = {entry.path().string()};
    ImportOptions options;
    options.transliterate = true;
    options.allowDuplicates = true;
    const ImportReport report = ImportFiles(files, paths, options);
    EXPECT_GT(report.imported, 0u);
    for (const ImportItem& r : report.refused) ADD_FAILURE() << r.line << ": " << r.why;
    // What was imported exports again: a file whose records all have a kind.
    std::string exported;
    ExportOptions out;
    EXPECT_EQ(ExportContacts(files, out, [&](std::string_view s) { exported += s; }), report.imported);
  }
  EXPECT_GE(files_seen, 20u);
}

TEST(ImportFiles, TheRfc6350ExampleKeepsItsValues) {
  TempDir dir;
  ContactFiles files(dir.path());
  const std::vector<std::string> paths = {std::string(TOLVANE_INTEROP_DIR) + "/vcard/rfc6350-example.vcf"};
  ImportOptions options;
  options.transliterate = true;
  ImportFiles(files, paths, options);
  const std::string dat = dir.Read("info.dat");
  for (const char* value : {"Perreault\r\nSimon\r\n", "\r\n+1-418-656-9254;ext=102\r\n",
                            "simon.perreault@viagenie.ca", "Viagenie", "Quebec"})
    EXPECT_THAT(dat, HasSubstr(value));
}

// Import and export on a system that refuses some or all of their threads: the same records,
// in the same order, as with every thread.
TEST(ImportFiles, ImportAndExportGiveWhatEveryThreadGivesWhenThreadsAreRefused) {
  TempDir dir;
  std::string cards;
  for (int i = 0; cards.size() < (std::size_t{3} << 20); ++i)  // several parts and blocks
    cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + std::to_string(i) + ";Ann;;;\r\nFN:Ann Person" +
             std::to_string(i) + "\r\nEMAIL:ann" + std::to_string(i) + "@example.org\r\nEND:VCARD\r\n";
  dir.Write("cards.vcf", cards);
  auto importAndExport = [&](const std::string& folder) {
    std::filesystem::create_directory(dir / folder);
    ContactFiles files(dir / folder);
    ImportOptions options;
    options.allowDuplicates = true;
    const std::vector<std::string> paths = {dir / "cards.vcf"};
    ImportFiles(files, paths, options);
    std::string exported;
    ExportContacts(files, ExportOptions{}, [&](std::string_view s) { exported += s; });
    return std::pair(dir.Read(folder + "/info.dat"), exported);
  };
  const auto all = importAndExport("all");
  ASSERT_GT(all.first.size(), std::size_t{1} << 20);
  for (const int refusedFrom : {1, 2}) {
    const testing::RefusedThreads refused(refusedFrom);
    const auto some = importAndExport("refused" + std::to_string(refusedFrom));
    EXPECT_TRUE(some.first == all.first) << "info.dat differs, starts refused from start " << refusedFrom;
    EXPECT_TRUE(some.second == all.second) << "the export differs, starts refused from start " << refusedFrom;
  }
}

}  // namespace
}  // namespace tolvane
