// The folder's own files, which no file named for output may be: by name, through a link, or
// as a second name of the very file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "contacts/folder.h"
#include "text/error_messages.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::TempDir;

// Every test starts with a fresh book folder holding four of its own files, each with its own name
// as contents, and an empty folder elsewhere beside it for links and unrelated names.
class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "book");
    for (const char* name : {"info.dat", "info.bak", "info.lck", "info.syn"})
      dir.Write(std::string("book/") + name, name);
    std::filesystem::create_directory(dir / "elsewhere");
  }
  std::string Book() const { return dir / "book"; }
  TempDir dir;
};

TEST_F(OwnFiles, EachIsFoundByNameLinkAndSecondName) {
  ASSERT_EQ(symlink((dir / "book/info.bak").c_str(), (dir / "elsewhere/to-bak").c_str()), 0);
  // A relative target is resolved from the folder that holds the link, so ../book/info.syn leads
  // from elsewhere back into book. The link to info.bak above is absolute, so both forms are
  // covered.
  ASSERT_EQ(symlink("../book/info.syn", (dir / "elsewhere/to-syn").c_str()), 0);
  // A hard link has no target to follow and its name gives nothing away; it can only be recognised
  // as the same file as info.dat.
  ASSERT_EQ(link((dir / "book/info.dat").c_str(), (dir / "elsewhere/hard").c_str()), 0);
  ASSERT_EQ(symlink((dir / "book").c_str(), (dir / "elsewhere/book-link").c_str()), 0);
  // Each pair is a path and the own name it must be found as, with an empty string for a file that
  // is not the folder's own. info.bak2 and info.dat.vcf show that beginning with an own name is
  // not enough, and elsewhere/info.dat that an equal last component is not either.
  const std::pair<std::string, std::string> cases[] = {
      {Book() + "/info.dat", "info.dat"},
      {Book() + "/./info.bak", "info.bak"},
      {Book() + "/../book/info.lck", "info.lck"},
      {Book() + "/info.syn", "info.syn"},
      // Not there yet, but still the folder's own names.
      {Book() + "/info.dat.undo", "info.dat.undo"},
      {Book() + "/info.dat.undo.stale", "info.dat.undo.stale"},
      {dir / "elsewhere/to-bak", "info.bak"},
      {dir / "elsewhere/to-syn", "info.syn"},
      {dir / "elsewhere/hard", "info.dat"},
      {dir / "elsewhere/book-link/info.dat.undo", "info.dat.undo"},
      // Other files, in the folder and elsewhere.
      {Book() + "/contacts.vcf", ""},
      {Book() + "/info.dat.vcf", ""},
      {Book() + "/info.bak2", ""},
      {dir / "elsewhere/info.dat", ""},
      {dir / "elsewhere/new.vcf", ""},
  };
  for (const auto& [path, own] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(OwnFileAt(Book(), path), own);
  }
}

TEST_F(OwnFiles, TheCurrentFolderIsTheFolderOfNoDirectory) {
  // The current folder belongs to the whole process, so it is put back at the end. The checks
  // between are EXPECT, not ASSERT, so that a failed one still reaches that step.
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(Book());
  EXPECT_EQ(OwnFileAt("", "info.bak"), "info.bak");
  EXPECT_EQ(OwnFileAt("", "./info.lck"), "info.lck");
  EXPECT_EQ(OwnFileAt("", "out.vcf"), "");
  std::filesystem::current_path(before);
}

TEST_F(OwnFiles, TheRefusalNamesBothFiles) {
  ASSERT_EQ(symlink((dir / "book/info.bak").c_str(), (dir / "elsewhere/to-bak").c_str()), 0);
  try {
    RequireNotOwnFile(Book(), dir / "elsewhere/to-bak");
    FAIL() << "not refused";
  } catch (const OwnFileRefused& e) {
    // The message gives the path as the caller wrote it, the link, and then the own file it leads
    // to.
    EXPECT_EQ(MessageFor(e, kCommandLine),
              dir / "elsewhere/to-bak" + " is the address book's own file info.bak: choose another file.");
  }
  EXPECT_NO_THROW(RequireNotOwnFile(Book(), dir / "elsewhere/new.vcf"));
}

}  // namespace
}  // namespace tolvane
