// The command line's arguments: which action they ask for, the folder of -C, a command's
// options and operands, and the usage errors that give exit status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cli.h"

namespace tolvane {
namespace {

using Args = std::vector<std::string>;
using Action = Arguments::Action;

struct ParseCase {
  Args args;
  Action action;
  std::string directory, command;
  Args options, operands;
};

TEST(Arguments, ParsesEachForm) {
  const ParseCase cases[] = {
      {{}, Action::Desktop, "", "", {}, {}},
      {{"-C", "/a b"}, Action::Desktop, "/a b", "", {}, {}},
      {{"-C/x"}, Action::Desktop, "/x", "", {}, {}},
      {{"--help"}, Action::Help, "", "", {}, {}},
      {{"-C", "d", "--version"}, Action::Version, "d", "", {}, {}},
      {{"list"}, Action::Command, "", "list", {}, {}},
      {{"-C", "d", "list", "--tsv", "smi"}, Action::Command, "d", "list", {"--tsv"}, {"smi"}},
      {{"list", "smi", "--tsv"}, Action::Command, "", "list", {"--tsv"}, {"smi"}},
      // After "--", and a lone "-", words are operands even when they look like options.
      {{"show", "--", "-x"}, Action::Command, "", "show", {}, {"-x"}},
      {{"query", "-"}, Action::Command, "", "query", {}, {"-"}},
      {{"check", "--help"}, Action::Help, "", "check", {}, {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Arguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.directory, c.directory);
    EXPECT_EQ(parsed.command ? parsed.command->name : "", c.command);
    EXPECT_EQ(parsed.options, c.options);
    EXPECT_EQ(parsed.operands, c.operands);
  }
}

TEST(Arguments, WrongUsageIsAUsageErrorWithStatus2) {
  const Args cases[] = {
      {"-C"},                    {"-x"},          {"lsit"},          {"list", "a", "b"},
      {"list", "--csv"},         {"show"},        {"show", "a", "b"}, {"query"},
      {"check", "x"},            {"check", "--tsv"}, {"--verbose", "list"},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_THROW(ParseArguments(args), UsageError);
    std::string out, err;
    Output o(&out), e(&err);
    EXPECT_EQ(RunCli(args, o, e), 2);
    e.Flush();
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("\nUsage: tolvane [-C DIR]"), std::string::npos) << err;
    EXPECT_EQ(err.rfind("tolvane: ", 0), 0u) << err;
  }
}

TEST(Arguments, OnlyNothingOrAFolderStartsTheDesktop) {
  const std::pair<Args, bool> cases[] = {
      {{"tolvane"}, true},
      {{"tolvane", "-C", "dir"}, true},
      {{"tolvane", "list"}, false},
      {{"tolvane", "--help"}, false},
      {{"tolvane", "-C"}, false},  // the command line tells what is wrong
      {{"tolvane", "--bogus"}, false},
  };
  for (const auto& [args, desktop] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string directory = "unset";
    EXPECT_EQ(IsDesktopStart(static_cast<int>(argv.size()), argv.data(), &directory), desktop);
    if (desktop) {
      EXPECT_EQ(directory, args.size() == 3 ? "dir" : "");
    }
  }
}

TEST(Arguments, HelpNamesEveryCommandAndItsColumns) {
  std::string out, err;
  {
    Output o(&out), e(&err);
    EXPECT_EQ(RunCli(Args{"--help"}, o, e), 0);
  }
  EXPECT_EQ(err, "");
  for (const char* word : {"\n  list [--tsv] [TEXT]\n", "\n  show LABEL\n", "\n  query TEXT\n",
                           "\n  check\n", "-C DIR", "label, kind", "query_command"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace tolvane
