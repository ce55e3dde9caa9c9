// Import's test of duplicates: a contact is skipped when one of its keys belongs to a stored
// record or to a contact kept before it in the files, and only the keys of the contacts kept
// count: a skipped contact's other keys skip nothing after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/import.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::TempDir;

std::string Card(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\n" + lines + "END:VCARD\r\n";
}

TEST(ImportDuplicates, OnlyTheKeysOfStoredAndKeptContactsSkipOthers) {
  TempDir dir;
  dir.Write("stored.vcf", Card("TEL:555 0100\r\n"));
  const std::string cards = Card("EMAIL:jane@example.org\r\n") +                        // line 1: kept
                            Card("EMAIL:jane@example.org\r\nTEL:555 0199\r\n") +       // 6: its e-mail is kept's
                            Card("TEL:555 0199\r\n") +                                 // 12: only the skipped one had it
                            Card("TEL:555 0199\r\n") +                                 // 17: the one before was kept
                            Card("EMAIL:other@example.org\r\nTEL:555 0100\r\n") +      // 22: the stored phone
                            Card("EMAIL:other@example.org\r\n");                       // 28: only a skipped one had it
  dir.Write("cards.vcf", cards);
  ContactFiles files(dir.path());
  const std::vector<std::string> stored = {dir / "stored.vcf"}, paths = {dir / "cards.vcf"};
  ASSERT_EQ(ImportFiles(files, stored, ImportOptions{}).imported, 1u);
  const ImportReport report = ImportFiles(files, paths, ImportOptions{});
  std::vector<std::size_t> skipped;
  for (const ImportItem& item : report.skipped) skipped.push_back(item.line);
  EXPECT_EQ(skipped, (std::vector<std::size_t>{6, 17, 22}));
  EXPECT_EQ(report.imported, 3u);
  const std::string dat = dir.Read("info.dat");
  EXPECT_NE(dat.find("555 0199"), std::string::npos);
  EXPECT_NE(dat.find("other@example.org"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
