// The work of each command on contact files in temporary folders, with the output in memory:
// the bytes of stdout and stderr, the exit status, and that nothing in the folder changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "contacts/contact_files.h"
#include "index/load_index.h"
#include "text/messages.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using testing::Lines;
using testing::MakeRecord;
using testing::RecordBytes;

struct Result {
  int status;
  std::string out, err;
};

// The folder's names and the bytes of each of its files.
std::vector<std::pair<std::string, std::string>> Contents(const testing::TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files.emplace_back(entry.path().filename().string(), dir.Read(entry.path().filename().string()));
  std::sort(files.begin(), files.end());
  return files;
}

class Commands : public ::testing::Test {
 protected:
  // Runs `tolvane -C DIR args...`, and checks that the folder is as it was.
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", dir.path()});
    const auto before = Contents(dir);
    Result r;
    {
      Output out(&r.out), err(&r.err);
      r.status = RunCli(args, out, err);
    }
    EXPECT_EQ(Contents(dir), before) << "the folder changed";
    return r;
  }
  void File(const std::string& bytes) {
    dir.Write("info.dat", bytes);
    dir.Write("info.lck", "");  // as the desktop program leaves it
  }
  testing::TempDir dir;
};

// Smith (a Person with notes), a Company with Windows-1252 letters, a Site, and a second
// "Smith, John" further down.
std::string Sample() {
  return RecordBytes(MakeRecord(RecordKind::Person,
                                {"Smith", "John", "", "", "", "", "", "", "", "", "", "", "555-1",
                                 "", "", "", "", "john@example.com"},
                                "met at the Caf\xC9\r\nlikes TEA")) +
         RecordBytes(MakeRecord(RecordKind::Company,
                                {"B\xE4\x63kerei \x80 Stra\xDF\x65", "", "", "", "", "", "", "", "",
                                 "", "baker@example.de"})) +
         RecordBytes(MakeRecord(RecordKind::Site, {"apple pages", "http://a.example"})) +
         RecordBytes(MakeRecord(RecordKind::Person, {"Smith", "John", "", "", "", "", "", "", "Rome"}));
}

TEST_F(Commands, ListGivesTheLabelsInTheListsOrderAsUtf8) {
  File(Sample());
  const Result r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "apple pages\nB\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\nSmith, John\nSmith, John\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Commands, ListFindsTextInAnyFieldOrNoteWithoutRegardToCase) {
  File(Sample());
  const std::pair<std::string, std::string> cases[] = {
      {"tea", "Smith, John\n"},                         // a notes line
      {"caf\xC3\xA9", "Smith, John\n"},                 // é finds É
      {"STRASSE", ""},                                  // ß is no "SS"
      {"stra\xC3\x9F", "B\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\n"},
      {"\xE2\x82\xAC", "B\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\n"},
      {"ROME", "Smith, John\n"},                        // a field that is not in the label
      {"example", "apple pages\nB\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\nSmith, John\n"},
      {"\xE4\xB8\xAD", ""},                             // a character no file can hold
      {"nowhere", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const Result r = Run({"list", text});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(Commands, ListTsvGivesTheColumnsOfHelp) {
  File(Sample() + Lines({"!\xFF" "9", "odd"}));
  const Result r = Run({"list", "--tsv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\tunknown\t5\t\t\t\n"
            "apple pages\tSite\t3\t\t\thttp://a.example\n"
            "B\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\tCompany\t2\tbaker@example.de\t\t\n"
            "Smith, John\tPerson\t1\tjohn@example.com\t555-1\t\n"
            "Smith, John\tPerson\t4\t\t\t\n");
}

TEST_F(Commands, ValuesNeverBreakALineOrAColumn) {
  File(RecordBytes(MakeRecord(RecordKind::Site, {"a\tb\nc", "x"})));
  EXPECT_EQ(Run({"list", "--tsv"}).out, "a b c\tSite\t1\t\t\tx\n");
}

TEST_F(Commands, ShowGivesTheCaptionsOfViewForEveryEntryOfTheLabel) {
  File(Sample());
  const Result r = Run({"show", "smith, JOHN"});  // no exact label: the one but for case
  EXPECT_EQ(r.status, 0);
  const std::string person =
      "Also Known As:\nDate Of Birth:\nAddress:\n";
  EXPECT_EQ(r.out,
            "Name: John Smith.\n" + person +
                "City, State/Province, Country: ?, ?, ?.\nZip/Postal Code:\n"
                "Phone Number(s): 555-1.\nFax Number:\nJob Title:\nCompany:\n"
                "E-Mail Address: john@example.com\nWeb Site:\n"
                "Notes: met at the Caf\xC3\x89\nNotes: likes TEA\n"
                "\n"
                "Name: John Smith.\n" + person +
                "City, State/Province, Country: Rome, ?, ?.\nZip/Postal Code:\n"
                "Phone Number(s):\nFax Number:\nJob Title:\nCompany:\nE-Mail Address:\nWeb Site:\n");
  EXPECT_EQ(Run({"show", "apple pages"}).out, "Name: apple pages.\nAddress: http://a.example.\n");
}

TEST_F(Commands, ShowPrefersTheExactLabel) {
  File(RecordBytes(MakeRecord(RecordKind::Site, {"ab", "1"})) +
       RecordBytes(MakeRecord(RecordKind::Site, {"AB", "2"})));
  EXPECT_EQ(Run({"show", "AB"}).out, "Name: AB.\nAddress: 2.\n");
  EXPECT_EQ(Run({"show", "Ab"}).out, "Name: AB.\nAddress: 2.\n\nName: ab.\nAddress: 1.\n");
}

TEST_F(Commands, ShowOfNoEntryFails) {
  File(Sample());
  const Result r = Run({"show", "Nobody"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tolvane: No entry has the label \"Nobody\".\n");
}

TEST_F(Commands, QueryGivesMuttsFormat) {
  File(Sample());
  Result r = Run({"query", "EXAMPLE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Tolvane: 2 entries matching EXAMPLE\n"
            "baker@example.de\tB\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\tB\xC3\xA4\x63kerei \xE2\x82\xAC Stra\xC3\x9F\x65\n"
            "john@example.com\tJohn Smith\tSmith, John\n");
  r = Run({"query", "tea"});
  EXPECT_EQ(r.out, "Tolvane: 1 entry matching tea\njohn@example.com\tJohn Smith\tSmith, John\n");
  // Found, but without an e-mail address: the Site and the second Smith.
  for (const char* text : {"apple", "rome"}) {
    r = Run({"query", text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("Tolvane: no entries matching ") + text + "\n");
    EXPECT_EQ(r.err, "");
  }
}

// People and a company with e-mail addresses in the field and in the notes, and one without.
std::string Mailboxes() {
  auto person = [](std::string last, std::string first, std::string email, std::string notes) {
    Record r = MakeRecord(RecordKind::Person, {std::move(last), std::move(first)}, std::move(notes));
    r.fields[FieldIndex(RecordKind::Person, "email1")] = std::move(email);
    return RecordBytes(r);
  };
  return person("M\xFCller", "Anna", "anna@m.example",
                "E-mail (work): anna@work.example\r\nE-mail addresses: see below\r\n"
                "E-mail (home, pref): anna@home.example\r\ne-mail: not@this.example") +
         person("Adams", "Zo\xEB", "", "met in Gen\xE8ve\r\nE-mail: zoe@z.example") +
         RecordBytes(MakeRecord(RecordKind::Company,
                                {"Caf\xE9 Noir", "", "", "", "", "", "", "", "", "", "cafe@n.example"})) +
         person("Muller", "Hans", "", "E-mail (work) hans@h.example") +
         person("Smith", "Ann", "ann@s.example", "E-mail: ann@s.example");  // the same twice
}

TEST_F(Commands, QueryMatchesAsFindAndOffersEveryAddressOfAnEntry) {
  File(Mailboxes());
  const std::string anna =
      "anna@m.example\tAnna M\xC3\xBCller\tM\xC3\xBCller, Anna\n"
      "anna@work.example\tAnna M\xC3\xBCller\tM\xC3\xBCller, Anna\n"
      "anna@home.example\tAnna M\xC3\xBCller\tM\xC3\xBCller, Anna\n";
  const std::string zoe = "zoe@z.example\tZo\xC3\xAB Adams\tAdams, Zo\xC3\xAB\n";
  const std::string cafe = "cafe@n.example\tCaf\xC3\xA9 Noir\tCaf\xC3\xA9 Noir\n";
  const std::string smith = "ann@s.example\tAnn Smith\tSmith, Ann\n";
  struct Case {
    std::string text, count, lines;
  };
  const Case cases[] = {
      {"muller", "1 entry", anna},          // no accents: Hans has no address to offer
      {"M\xC3\x9CLLER", "1 entry", anna},  // no case
      {"zoe", "1 entry", zoe},
      {"ZO\xC3\x8B", "1 entry", zoe},
      {"geneve", "1 entry", zoe},           // the notes
      {"CAF\xC3\x89", "1 entry", cafe},
      {"see below", "1 entry", anna},       // a notes line that names no address
      {"not@this", "1 entry", anna},        // nor does one of another caption
      {"anna@home", "1 entry", anna},
      {"ann@s", "1 entry", smith},          // an address both in the field and the notes: once
      {"example", "4 entries", zoe + cafe + anna + smith},  // in the list's order
  };
  for (const auto& [text, count, lines] : cases) {
    SCOPED_TRACE(text);
    const Result r = Run({"query", text});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tolvane: " + count + " matching " + text + "\n" + lines);
    EXPECT_EQ(r.err, "");
  }
  // Found without an address, or not found at all; a query of nothing to match, as in Find.
  for (const char* text : {"hans", "h.example", "nobody", "mueller", "\xE4\xB8\xAD", "", "\x01"}) {
    SCOPED_TRACE(text);
    const Result r = Run({"query", text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("Tolvane: no entries matching ") + text + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Commands, AMissingFileIsNotCreated) {
  const std::pair<std::vector<std::string>, Result> cases[] = {
      {{"list"}, {0, "", ""}},
      {{"list", "--tsv", "x"}, {0, "", ""}},
      {{"query", "x"}, {1, "Tolvane: no entries matching x\n", ""}},
      {{"duplicates"}, {1, "", ""}},
      {{"show", "x"}, {1, "", "tolvane: No entry has the label \"x\".\n"}},
      {{"check"}, {1, "", "tolvane: " + (dir / "info.dat") + " does not exist.\n"}},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args[0]);
    const Result r = Run(args);
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST_F(Commands, AFolderThatIsNoneFails) {
  std::string out, err;
  {
    Output o(&out), e(&err);
    EXPECT_EQ(RunCli(std::vector<std::string>{"-C", dir / "missing", "list"}, o, e), 1);
  }
  EXPECT_EQ(err, "tolvane: " + (dir / "missing") + " does not exist.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(Commands, CheckOfASoundFile) {
  File(Sample() + "\x1A");  // a mark at the very end hides nothing
  const Result r = Run({"check"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Records: 4\n  Person: 2\n  Company: 1\n  Site: 1\n"
            "Records of unknown kind: 0\nRecords cut short: 0\n"
            "Text before the first record: 0 lines\n"
            "Bytes after the end-of-file mark: 0 (the mark is byte " +
                std::to_string(Sample().size()) + ")\n"
                "Note of an unfinished Add (info.dat.undo): none\n"
                "info.dat is sound.\n");
  File("");
  EXPECT_EQ(Run({"check"}).status, 0);
}

TEST_F(Commands, CheckNamesEachFault) {
  const std::string site = RecordBytes(MakeRecord(RecordKind::Site, {"s", "a"}));
  struct Case {
    std::string bytes;
    bool note;
    std::string line;  // the report's line that names the fault
  };
  const Case cases[] = {
      {Lines({"!\xFF" "1", "Smith", "John"}) + site, false,
       "Records cut short: 1\n  record 1 (Person): 2 of 19 field lines\n"},
      {site + Lines({"!\xFF" "2", "Acme"}), false,
       "Records cut short: 1\n  record 2 (Company): 1 of 12 field lines\n"},
      {site + Lines({"!\xFF" "7", "x"}) + Lines({"!\xFF"}), false,
       "Records of unknown kind: 2\n  record 2: kind \"7\"\n  record 3: no kind\n"},
      {Lines({"stray", ""}) + site, false, "Text before the first record: 2 lines\n"},
      {site + "\x1A" + site, false, "Bytes after the end-of-file mark: " +
                                        std::to_string(site.size()) + " (the mark is byte " +
                                        std::to_string(site.size()) + ")\n"},
      {site, true, "Note of an unfinished Add (info.dat.undo): left behind"},
      // 50 NULs before a marker line: the second record is hidden from every reader.
      {site + std::string(50, '\0') + site, false,
       "Records: 1\n"},
      {site + std::string(50, '\0') + site, false,
       "NUL bytes: 50 (the first is byte " + std::to_string(site.size()) +
           ", in record 1); a line that begins with them hides the record it starts\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    File(c.bytes);
    if (c.note) dir.Write("info.dat.undo", "note");
    const Result r = Run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("info.dat is not sound.\n")) << r.out;
    EXPECT_EQ(r.err, "");
    std::filesystem::remove(dir / "info.dat.undo");
  }
}

TEST_F(Commands, CheckListsAtMostTwentyOfAFault) {
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += Lines({"!\xFF" "x"});
  File(bytes);
  const Result r = Run({"check"});
  EXPECT_NE(r.out.find("  record 20: kind \"x\"\n  and 5 more\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("record 21"), std::string::npos);
}

TEST_F(Commands, ReadingWaitsForAWriterAndGivesUp) {
  File(Sample());
  ContactFiles writer(dir.path()), reader(dir.path());
  ASSERT_EQ(writer.lock.Acquire(writer.LockPath(), LockKind::Exclusive, {}), 0);
  reader.lockWait = std::chrono::milliseconds(0);
  bool read = false;
  EXPECT_THROW(ReadShared(reader, [&] { read = true; }), FolderBusy);
  EXPECT_FALSE(read);
  writer.lock.Release();
  EXPECT_TRUE(ReadShared(reader, [&] { read = reader.lock.held() == LockKind::Shared; }));
  EXPECT_TRUE(read);
  EXPECT_EQ(reader.lock.held(), LockKind::Unlock);
}

// Output that fails: a full disk is an error with the message of the error box; a reader that
// went away ends the command quietly.
// A file error is told in plain words, naming the file, whichever command meets it.
TEST_F(Commands, FileErrorsNameTheFileInPlainWords) {
  File(Sample());
  std::filesystem::create_directory(dir / "folder.vcf");
  std::filesystem::create_symlink("loop.vcf", dir / "loop.vcf");
  std::filesystem::create_directory(dir / "info.syn");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"import", dir / "folder.vcf"}, dir / "folder.vcf" + " is a folder."},
      {{"import", dir / "loop.vcf"}, dir / "loop.vcf" + " is a loop of links."},
      {{"import", dir / "none.vcf"}, dir / "none.vcf" + " does not exist."},
      {{"export", "-o", dir / "folder.vcf"}, dir / "folder.vcf" + " is a folder."},
      {{"export", "-o", dir / "no/such.vcf"}, dir / "no" + " does not exist."},
      {{"sync"}, dir / "info.syn" + " is a folder."},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    std::vector<std::string> call = {"-C", dir.path()};
    call.insert(call.end(), args.begin(), args.end());
    std::string out, err;
    {
      Output o(&out), e(&err);
      EXPECT_EQ(RunCli(call, o, e), 1);
    }
    EXPECT_EQ(err, "tolvane: " + message + "\n");
    EXPECT_EQ(dir.Read("info.dat"), Sample());
  }
}

TEST_F(Commands, OutputErrors) {
  File(Sample());
  std::string err;
  {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    Output out(full), e(&err);
    EXPECT_EQ(RunCli(std::vector<std::string>{"-C", dir.path(), "list"}, out, e), 1);
    close(full);
  }
  EXPECT_EQ(err, "tolvane: The disk that holds the standard output is full.\n");
  err.clear();
  std::signal(SIGPIPE, SIG_IGN);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  {
    Output out(pipe_fds[1]), e(&err);
    EXPECT_EQ(RunCli(std::vector<std::string>{"-C", dir.path(), "list"}, out, e), 0);
  }
  close(pipe_fds[1]);
  EXPECT_EQ(err, "");
}

// export --pdf hands the painter the list, sorted and chosen as TEXT says, and writes what it
// makes, byte for byte; without a painter, or without -o, nothing is written.
TEST_F(Commands, ExportPdfWritesWhatThePainterMakesOfTheList) {
  File(Sample());
  testing::TempDir out;
  const std::string pdf = out.path() + "/list.pdf";
  std::vector<PhoneList> painted;
  const PdfMaker maker = [&](const PhoneList& list) {
    painted.push_back(list);
    return std::string("%PDF-\0bytes\xFF", 12);
  };
  const auto run = [&](std::vector<std::string> args, const PdfMaker& with) {
    args.insert(args.begin(), {"-C", dir.path(), "export", "--pdf"});
    Result r;
    {
      Output o(&r.out), e(&r.err);
      r.status = RunCli(args, o, e, with);
    }
    return r;
  };
  const auto before = Contents(dir);
  Result r = run({"-o", pdf}, maker);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(out.Read("list.pdf"), std::string("%PDF-\0bytes\xFF", 12));
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].book, std::filesystem::path(dir.path()).filename().string());
  std::vector<std::string> labels;
  for (const PhoneListLine& line : painted[0].lines)
    if (line.kind == PhoneListLine::Kind::Entry) labels.push_back(line.parts[0]);
  EXPECT_EQ(labels, (std::vector<std::string>{"apple pages", "B\xC3\xA4" "ckerei \xE2\x82\xAC Stra\xC3\x9F" "e",
                                              "Smith, John", "Smith, John"}));
  EXPECT_EQ(painted[0].lines.back(), (PhoneListLine{PhoneListLine::Kind::Address, {"Rome"}}));

  painted.clear();
  r = run({"-o", pdf, "tea"}, maker);  // in Smith's notes, without regard to case
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].lines, (std::vector<PhoneListLine>{{PhoneListLine::Kind::Entry, {"Smith, John", "555-1", "john@example.com"}}}));

  std::filesystem::remove(pdf);
  r = run({"-o", pdf}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tolvane: this build of tolvane writes no PDF\n");
  r = run({}, maker);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tolvane: export --pdf needs -o FILE");
  r = run({"--vcard4", "-o", pdf}, maker);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tolvane: export --pdf takes no --vcard4");
  r = run({"-o", dir.path() + "/info.bak"}, maker);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(Contents(dir), before) << "the folder changed";
}

TEST(Messages, TheCommandLineLeavesOutTheReload) {
  EXPECT_EQ(OutOfMemoryMessage(false), "There was not enough memory to finish the command.");
  EXPECT_EQ(OutOfMemoryMessage(),
            "There was not enough memory to finish the command. The contact file is whole; the "
            "list has been loaded again from it.");
  EXPECT_EQ(UnexpectedErrorMessage("x", false), "The command could not be finished (x).");
}

}  // namespace
}  // namespace tolvane
