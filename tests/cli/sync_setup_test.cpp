// sync setup against a loopback server with several address books: --book naming one of
// them sets it up; a name that several books have, or none, lists them on stderr and exits 2
// with nothing written; a host name typed without a scheme is tried as such.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli.h"
#include "contacts/folder.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using testing::HttpAnswer;
using testing::HttpExchange;
using testing::LoopbackHttp;

std::string Response(const std::string& href, const std::string& props) {
  return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
         "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string Book(const std::string& href, const std::string& name) {
  return Response(href, "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype><d:displayname>" + name +
                            "</d:displayname>");
}

// A server whose root gives the home set /home/, which holds three books, two of them
// called "Same".
std::string ThreeBooks(const HttpExchange& r) {
  std::string inner;
  if (r.method == "PROPFIND" && r.path == "/")
    inner = Response("/", "<c:addressbook-home-set><d:href>/home/</d:href></c:addressbook-home-set>");
  else if (r.method == "PROPFIND" && r.path == "/home/")
    inner = Response("/home/", "<d:resourcetype><d:collection/></d:resourcetype>") + Book("/home/a/", "Same") +
            Book("/home/b/", "Same") + Book("/home/work/", "Work");
  else
    return HttpAnswer(404, "");
  return HttpAnswer(207, "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                         "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" + inner + "</d:multistatus>");
}

struct Result {
  int status;
  std::string out, err;
};

class SyncSetup : public ::testing::Test {
 protected:
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", dir.path(), "sync", "setup"});
    Result r;
    {
      Output out(&r.out), err(&r.err);
      r.status = RunCli(args, out, err);
    }
    return r;
  }
  bool Configured() const { return std::filesystem::exists(dir / kSyncStateFileName); }
  LoopbackHttp server{ThreeBooks};
  testing::TempDir dir;
};

TEST_F(SyncSetup, ABookNamedOnceIsSetUp) {
  const Result r = Run({server.Url("/"), "--book", "Work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Address book: " + server.Url("/home/work/") + "\n");
  EXPECT_TRUE(Configured());
}

// A name that several books have lists them; one that none has says so, with the books
// there. Nothing is set up.
TEST_F(SyncSetup, ANameOfSeveralBooksOrOfNoneListsThemOnStderrAndExits2) {
  const std::string a = "  Same\t" + server.Url("/home/a/") + "\n", b = "  Same\t" + server.Url("/home/b/") + "\n",
                    work = "  Work\t" + server.Url("/home/work/") + "\n";
  const struct {
    const char* book;
    std::string err;
  } cases[] = {
      {"Same", "Several address books are called Same; name one by its path with --book:\n" + a + b},
      {"nosuch", "No address book is called nosuch; the server has:\n" + a + b + work},
  };
  for (const auto& c : cases) {
    const Result r = Run({server.Url("/"), "--book", c.book});
    EXPECT_EQ(r.status, 2) << c.book;
    EXPECT_EQ(r.out, "") << c.book;
    EXPECT_EQ(r.err, c.err) << c.book;
    EXPECT_FALSE(Configured()) << c.book;
  }
  // The path of one of those called Same names it.
  EXPECT_EQ(Run({server.Url("/"), "--book", "/home/b/"}).status, 0);
  EXPECT_TRUE(Configured());
}

TEST_F(SyncSetup, WithoutABookNameTheBooksAreListedOnStdout) {
  const Result r = Run({server.Url("/")});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, HasSubstr("The server has several address books; name one with --book:\n"));
  EXPECT_THAT(r.out, HasSubstr("  Work\t" + server.Url("/home/work/") + "\n"));
  EXPECT_FALSE(Configured());
}

// "127.0.0.1:PORT" is this computer's: tried as http, the only scheme it is served with here.
TEST_F(SyncSetup, AHostNameWithoutASchemeIsTried) {
  const Result r = Run({server.hostPort(), "--book", "Work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Address book: " + server.Url("/home/work/") + "\n");
  EXPECT_TRUE(Configured());
}

}  // namespace
}  // namespace tolvane
