// What the command line says of every kind of error: each raised where a command meets the disk,
// through the command line's entry point, gives the table's words for the command line after
// "tolvane: " and exit status 1, and leaves the folder as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/command_table.h"
#include "support/error_cases.h"
#include "support/faulty_fs.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "support/throwing_fs.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

using testing::ErrorCase;

struct Told {
  int status;
  std::string out, err;
};

class CommandLineErrors : public ::testing::Test {
 protected:
  // `tolvane -C DIR list` with `error` raised by the first file the command opens.
  Told ListWith(const std::exception_ptr& error) {
    testing::ThrowingOpen fs(error);
    Told told;
    {
      testing::ScopedFileSystem scoped(&fs);
      Output out(&told.out), err(&told.err);
      told.status = RunCli(std::vector<std::string>{"-C", dir.path(), "list"}, out, err);
    }
    EXPECT_TRUE(fs.thrown());
    EXPECT_EQ(dir.Read("info.dat"), kFile);
    return told;
  }
  void SetUp() override { dir.Write("info.dat", kFile); }

  const std::string kFile = testing::RecordBytes(testing::AcmeCompany());
  testing::TempDir dir;
};

TEST_F(CommandLineErrors, EveryKindIsToldInTheTablesWordsWithStatusOne) {
  std::vector<ErrorCase> cases = testing::EveryKindOfError();
  cases.push_back({"Command", std::make_exception_ptr(CommandFailed("No entry has the label \"x\"."))});
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Told told = ListWith(c.error);
    EXPECT_EQ(told.status, 1);
    EXPECT_EQ(told.out, "");
    EXPECT_EQ(told.err, "tolvane: " + MessageFor(c.error, kCommandLine) + "\n");
  }
}

// The words of the kinds that the engine's own table cannot raise, and of the two that fell to
// "The command could not be finished (...)" before.
TEST_F(CommandLineErrors, EachKindSaysWhatHappenedAndWhatToDo) {
  std::map<std::string, std::string> words;
  for (const ErrorCase& c : testing::EveryKindOfError()) words[c.name] = ListWith(c.error).err;
  EXPECT_EQ(words["NoContact"], "tolvane: cards.vcf holds no contact that Tolvane can read.\n");
  EXPECT_EQ(words["Sync"], "tolvane: no answer from https://dav.example: timed out\n");
  EXPECT_EQ(words["File"], "tolvane: /x/info.dat may not be read or written here: permission denied.\n");
  EXPECT_EQ(words["ChangedOutside"],
            "tolvane: The contact file was changed outside Tolvane while the command ran, so nothing "
            "was changed. Please run the command again.\n");
  EXPECT_EQ(words["RefusedText"],
            "tolvane: A contact was not stored, and nothing was changed: it holds a line break where "
            "the file cannot hold one (in lastname1). Change that text where it comes from, and run "
            "the command again.\n");
  EXPECT_EQ(words["OutOfMemory"], "tolvane: There was not enough memory to finish the command.\n");
  EXPECT_EQ(words["NotAStandardException"], "tolvane: The command could not be finished (unknown error).\n");
}

// A usage error met while the command runs says how the program is called, with status 2.
TEST_F(CommandLineErrors, AUsageErrorAddsTheUsageLineWithStatusTwo) {
  const Told told = ListWith(std::make_exception_ptr(UsageError("sync: unknown word x")));
  EXPECT_EQ(told.status, 2);
  EXPECT_EQ(told.err.rfind("tolvane: sync: unknown word x\n", 0), 0u) << told.err;
  EXPECT_GT(told.err.size(), std::string("tolvane: sync: unknown word x\n").size());
}

}  // namespace
}  // namespace tolvane
