// The WebDAV layer: multistatus answers read by namespace whatever the prefixes, the rule for
// addresses, finding the address book through the principal and the home set, and the HTTP
// transport giving up a request when told to stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "support/loopback_http.h"
#include "sync/curl_transport.h"
#include "sync/dav_client.h"
#include "sync/dav_xml.h"
#include "sync/discovery.h"
#include "sync/sync_error.h"
#include "sync/url.h"

namespace tolvane {
namespace {

TEST(StatusOfLine, TakesExactlyThreeDigits) {
  const struct {
    const char* line;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200},
      {"HTTP/1.1 404 Not Found", 404},
      {"HTTP/1.1 207", 207},
      {"HTTP/1.1 20 OK", 0},
      {"HTTP/1.1 2000 OK", 0},
      {"HTTP/1.1 4666666666666 OK", 0},  // no overflow: not a status at all
      {"HTTP/1.1 OK", 0},
      {"HTTP/1.1", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusOfLine(c.line), c.status) << c.line;
}

TEST(Multistatus, IsReadByNamespaceWhateverThePrefix) {
  const char* answers[] = {
      "<multistatus xmlns='DAV:'><response><href>/a.vcf</href><propstat><prop><getetag>\"1\"</getetag>"
      "</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>",
      "<q:multistatus xmlns:q='DAV:'><q:response><q:href> /a.vcf </q:href><q:propstat><q:prop>"
      "<q:getetag>\"1\"</q:getetag></q:prop><q:status>HTTP/1.1 200 OK</q:status></q:propstat>"
      "</q:response></q:multistatus>"};
  for (const char* xml : answers) {
    std::string error;
    const auto ms = ParseMultistatus(xml, &error);
    ASSERT_TRUE(ms) << error;
    ASSERT_EQ(ms->responses.size(), 1u);
    EXPECT_EQ(ms->responses[0].href, "/a.vcf");
    ASSERT_TRUE(ms->responses[0].Find(kDavNs, "getetag"));
    EXPECT_EQ(ms->responses[0].Find(kDavNs, "getetag")->text, "\"1\"");
  }
}

TEST(Multistatus, APropertyOfAnotherNamespaceOrAFailedStatusIsNotFound) {
  std::string error;
  const auto ms = ParseMultistatus(
      "<D:multistatus xmlns:D='DAV:' xmlns:X='urn:other'><D:response><D:href>/b/</D:href>"
      "<D:propstat><D:prop><X:getetag>x</X:getetag></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
      "<D:propstat><D:prop><D:displayname/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>"
      "</D:response></D:multistatus>", &error);
  ASSERT_TRUE(ms);
  EXPECT_FALSE(ms->responses[0].Find(kDavNs, "getetag"));
  EXPECT_FALSE(ms->responses[0].Find(kDavNs, "displayname"));
  EXPECT_FALSE(ParseMultistatus("<a>", &error));
  EXPECT_FALSE(ParseMultistatus("<D:other xmlns:D='DAV:'/>", &error));
}

TEST(SafeUrl, HttpOnlyForThisComputer) {
  for (const char* ok : {"https://example.org/", "http://127.0.0.1:5232/", "http://localhost/x/",
                         "http://[::1]:8080/"})
    EXPECT_NO_THROW(RequireSafeUrl(ok)) << ok;
  for (const char* bad : {"http://example.org/", "http://127.example.org/", "ftp://127.0.0.1/",
                          "http://10.0.0.1/", "not an address"})
    EXPECT_THROW(RequireSafeUrl(bad), SyncError) << bad;
}

// A server that answers PROPFIND from a table of (path, depth) to multistatus bodies.
class TableServer : public DavTransport {
 public:
  std::map<std::pair<std::string, std::string>, std::string> answers;
  Response Send(const Request& r) override {
    std::string depth;
    for (const auto& [n, v] : r.headers)
      if (n == "Depth") depth = v;
    const auto it = answers.find({PathOfUrl(r.url), depth});
    if (it == answers.end()) return {404, {}, {}};
    return {207, {}, "<m:multistatus xmlns:m='DAV:' xmlns:c='urn:ietf:params:xml:ns:carddav'>" +
                         it->second + "</m:multistatus>"};
  }
};

std::string Resp(const std::string& href, const std::string& props) {
  return "<m:response><m:href>" + href + "</m:href><m:propstat><m:prop>" + props +
         "</m:prop><m:status>HTTP/1.1 200 OK</m:status></m:propstat></m:response>";
}

const std::string kBookType = "<m:resourcetype><m:collection/><c:addressbook/></m:resourcetype>";

TableServer TwoBooks() {
  TableServer s;
  s.answers[{"/.well-known/carddav", "0"}] =
      Resp("/", "<m:current-user-principal><m:href>/p/me/</m:href></m:current-user-principal>");
  s.answers[{"/p/me/", "0"}] =
      Resp("/p/me/", "<c:addressbook-home-set><m:href>/home/</m:href></c:addressbook-home-set>");
  s.answers[{"/home/", "1"}] =
      Resp("/home/", "<m:resourcetype><m:collection/></m:resourcetype>") +
      Resp("/home/work/", kBookType + "<m:displayname>Work</m:displayname>") +
      Resp("/home/family/", kBookType);
  return s;
}

TEST(Discovery, FindsTheBooksThroughWellKnownPrincipalAndHomeSet) {
  TableServer server = TwoBooks();
  DavClient client(server);
  const Discovery all = FindAddressBooks(client, "https://dav.example.org/", "");
  ASSERT_EQ(all.books.size(), 2u);
  EXPECT_EQ(all.books[0].name, "Work");
  EXPECT_EQ(all.books[1].name, "family");  // no display name: its path
  EXPECT_EQ(all.chosen, "");               // several, none named: listed
  EXPECT_EQ(FindAddressBooks(client, "https://dav.example.org/", "Work").chosen,
            "https://dav.example.org/home/work/");
  EXPECT_EQ(FindAddressBooks(client, "https://dav.example.org/", "family").chosen,
            "https://dav.example.org/home/family/");
}

TEST(Discovery, AnAddressBookGivenIsTakenAsItIs) {
  TableServer server;
  server.answers[{"/home/work/", "0"}] = Resp("/home/work/", kBookType);
  DavClient client(server);
  EXPECT_EQ(FindAddressBooks(client, "https://dav.example.org/home/work/", "").chosen,
            "https://dav.example.org/home/work/");
  TableServer empty;
  DavClient none(empty);
  EXPECT_THROW(FindAddressBooks(none, "https://dav.example.org/", ""), SyncError);
}

// A server that takes the connection and never answers: the request under way is given up
// once the stop flag turns, long before its timeout.
TEST(CurlTransport, GivesUpTheRequestUnderWayWhenToldToStop) {
  const testing::SilentPort silent;
  std::atomic<bool> stop{false};
  HttpSettings settings;
  settings.totalTimeout = std::chrono::minutes(2);
  settings.stop = &stop;
  CurlTransport transport(settings);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string url = silent.Url("/book/");
  try {
    transport.Send({"PROPFIND", url, {}, {}});
    ADD_FAILURE() << "an answer from a silent server";
  } catch (const SyncError& e) {
    EXPECT_STREQ(e.what(), "stopped");
  }
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
}

}  // namespace
}  // namespace tolvane
