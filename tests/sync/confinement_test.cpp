// What keeps the sync on the address book's server and in its folder: a login taken out of
// an address, card addresses judged after their dot segments, redirects and hrefs to other
// servers refused, and at setup a move to another server only when https and accepted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.h"
#include "sync/dav_client.h"
#include "sync/discovery.h"
#include "sync/sync.h"
#include "sync/sync_error.h"
#include "sync/sync_setup.h"
#include "sync/url.h"
#include "tests/sync/fake_server.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeServer;

TEST(ShownUrl, LeavesOutTheLoginAndKeepsTheRest) {
  const struct {
    const char *url, *shown, *user, *password;
  } cases[] = {
      {"https://dav.example.org/book/", "https://dav.example.org/book/", "", ""},
      {"https://ann:pw@dav.example.org/book/", "https://dav.example.org/book/", "ann", "pw"},
      {"https://ann@dav.example.org:8443/", "https://dav.example.org:8443/", "ann", ""},
      {"http://a%40b:p%3Aw%25@127.0.0.1:5232", "http://127.0.0.1:5232", "a@b", "p:w%"},
      {"https://ann:p@ss@host/x@y", "https://host/x@y", "ann", "p@ss"},  // the last '@' before the path
      {"https://host/a@b?c@d", "https://host/a@b?c@d", "", ""},
      {"not an address", "not an address", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownUrl(c.url), c.shown) << c.url;
    const UrlLogin login = SplitLogin(c.url);
    EXPECT_EQ(login.url, c.shown) << c.url;
    EXPECT_EQ(login.user, c.user) << c.url;
    EXPECT_EQ(login.password, c.password) << c.url;
  }
  EXPECT_EQ(OriginOf("https://ann:pw@dav.example.org:8443/book/"), "https://dav.example.org:8443");
  try {
    RequireSafeUrl("http://ann:pw@dav.example.org/");
    ADD_FAILURE() << "http to another computer taken";
  } catch (const SyncError& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("pw")));
  }
}

// A host name typed without a scheme is tried as https; http only for this computer's own
// names, as RequireSafeUrl allows it. Text that is no host name stays as it was typed.
TEST(SplitLogin, TakesAHostNameWithoutASchemeAsHttps) {
  const struct {
    const char *typed, *url, *user;
  } cases[] = {
      {"dav.example.org", "https://dav.example.org/", ""},
      {"dav.example.org/ann/book/", "https://dav.example.org/ann/book/", ""},
      {"ann:pw@dav.example.org:8443", "https://dav.example.org:8443/", "ann"},
      {"127.0.0.1:5232", "http://127.0.0.1:5232/", ""},
      {"localhost/dav/", "http://localhost/dav/", ""},
      {"[::1]:5232", "http://[::1]:5232/", ""},
      {"127.example.org", "https://127.example.org/", ""},
      {"https://dav.example.org", "https://dav.example.org", ""},
      {"http://dav.example.org/", "http://dav.example.org/", ""},  // refused later, as typed
      {"not an address", "not an address", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const UrlLogin login = SplitLogin(c.typed);
    EXPECT_EQ(login.url, c.url) << c.typed;
    EXPECT_EQ(login.user, c.user) << c.typed;
  }
  EXPECT_NO_THROW(RequireSafeUrl(SplitLogin("dav.example.org").url));
  EXPECT_NO_THROW(RequireSafeUrl(SplitLogin("localhost:5232").url));
}

TEST(SameOrigin, IsSchemeHostAndPortWithTheSchemesOwnPort) {
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"https://dav.example.org/book/", "https://dav.example.org/other/", true},
      {"https://dav.example.org/", "https://DAV.example.org:443/x", true},
      {"https://ann:pw@dav.example.org/", "https://dav.example.org/", true},
      {"https://dav.example.org/", "http://dav.example.org/", false},
      {"https://dav.example.org/", "https://dav.example.org:8443/", false},
      {"https://dav.example.org/", "https://example.org/", false},
      {"http://127.0.0.1:5232/", "http://127.0.0.2:5232/", false},
      {"not an address", "not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameOrigin(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(CardPathInBook, IsAPathBelowTheBooksFolderOnItsServer) {
  const std::string book = "http://127.0.0.1:5232/ann/book/";
  const struct {
    const char* href;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"/ann/book/a.vcf", "/ann/book/a.vcf"},
      {"a.vcf", "/ann/book/a.vcf"},
      {"http://127.0.0.1:5232/ann/book/a.vcf", "/ann/book/a.vcf"},
      {"/ann/book/sub/../a.vcf", "/ann/book/a.vcf"},
      {"/ann/book/%2e/a.vcf", "/ann/book/a.vcf"},
      {"/ann/book/a%20b.vcf", "/ann/book/a%20b.vcf"},
      {"/ann/book/", nullptr},  // the book itself
      {"/ann/book/../other/a.vcf", nullptr},
      {"../other/a.vcf", nullptr},
      {"/ann/book/%2e%2e/other/a.vcf", nullptr},
      {"/ann/book/%2E%2e/other/a.vcf", nullptr},
      {"/ann/book/.%2e/other/a.vcf", nullptr},
      {"/ann/book/..%2fother/a.vcf", nullptr},
      {"/ann/book/..%5cother/a.vcf", nullptr},
      {"/ann/bookish/a.vcf", nullptr},
      {"/other/a.vcf", nullptr},
      {"//127.0.0.2:5232/ann/book/a.vcf", nullptr},
      {"http://127.0.0.2:5232/ann/book/a.vcf", nullptr},
      {"https://127.0.0.1:5232/ann/book/a.vcf", nullptr},
      {"http://127.0.0.1:5233/ann/book/a.vcf", nullptr},
  };
  for (const auto& c : cases) {
    const auto path = CardPathInBook(book, c.href);
    if (c.path) EXPECT_EQ(path.value_or("(refused)"), c.path) << c.href;
    else EXPECT_FALSE(path) << c.href << " gave " << *path;
  }
}

// The scripted server behind a hook that may answer first (a redirect, a home set).
class Rigged : public DavTransport {
 public:
  FakeServer server;
  std::function<std::optional<Response>(const Request&)> first;
  std::vector<Request> requests;
  Response Send(const Request& r) override {
    requests.push_back(r);
    if (first)
      if (auto answer = first(r)) return *answer;
    return server.Send(r);
  }
  // Every request went to the scripted server's origin, below /book/.
  void ExpectAllInBook() const {
    for (const Request& r : requests) {
      EXPECT_TRUE(SameOrigin(r.url, FakeServer::kBook)) << r.method << " " << r.url;
      EXPECT_TRUE(PathOfUrl(r.url).starts_with("/book/")) << r.method << " " << r.url;
    }
  }
};

std::string Card(const std::string& last) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";;;;\r\nFN:" + last + "\r\nEND:VCARD\r\n";
}

SyncReport SyncOnce(testing::TempDir& dir, SyncState& state, DavTransport& t) {
  ContactFiles files(dir.path());
  return SyncFolder(files, state, t, {});
}

TEST(Confinement, CardsOutsideTheBookAreNamedAndNeverTouched) {
  Rigged rig;
  const char* outside[] = {"/book/../other/a.vcf", "/book/%2e%2e/other/b.vcf", "//127.0.0.2:1/book/c.vcf",
                           "http://127.0.0.2:1/book/d.vcf"};
  for (const char* href : outside) rig.server.Store(href, Card("Outside"));
  rig.server.Store("/book/in.vcf", Card("Inside"));
  testing::TempDir dir;
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  SyncReport report = SyncOnce(dir, state, rig);
  ASSERT_EQ(report.received.size(), 1u);
  EXPECT_EQ(report.received[0].name, "Inside");
  std::vector<std::string> refused;
  for (const SyncItem& item : report.refused) refused.push_back(item.name);
  EXPECT_THAT(refused, ::testing::UnorderedElementsAreArray(outside));
  ASSERT_EQ(state.cards.size(), 1u);
  EXPECT_EQ(state.cards[0].href, "/book/in.vcf");
  // Deleted here (the only contact, so forced): only the card of the book is deleted there.
  dir.Write("info.dat", "");
  ContactFiles files(dir.path());
  SyncOptions force;
  force.forceDelete = true;
  report = SyncFolder(files, state, rig, force);
  EXPECT_EQ(report.deletedThere.size(), 1u);
  EXPECT_EQ(rig.server.Count("DELETE"), 1u);
  for (const char* href : outside) EXPECT_TRUE(rig.server.cards.count(href)) << href;
  rig.ExpectAllInBook();
}

// A state that an older version wrote with a card outside the book: its deletion is refused
// before anything is sent.
TEST(Confinement, ADeletionOutsideTheBookIsRefusedUnsent) {
  Rigged rig;
  rig.server.Store("/book/a.vcf", Card("A"));
  testing::TempDir dir;
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  SyncOnce(dir, state, rig);
  ASSERT_EQ(state.cards.size(), 1u);
  DavClient client(rig, {OriginOf(FakeServer::kBook)});
  for (const char* href : {"/book/../other/a.vcf", "/book/%2e%2e/a.vcf", "//127.0.0.2:1/book/a.vcf"}) {
    try {
      client.Delete(FakeServer::kBook, href, "\"e1\"");
      ADD_FAILURE() << href;
    } catch (const SyncError& e) {
      EXPECT_THAT(e.what(), HasSubstr("outside the address book"));
    }
  }
  EXPECT_EQ(rig.server.Count("DELETE"), 0u);
  rig.ExpectAllInBook();
}

TEST(Confinement, ARedirectToAnotherServerStopsTheSyncUnsent) {
  Rigged rig;
  rig.first = [](const Request& r) -> std::optional<Response> {
    if (r.method != "PROPFIND") return std::nullopt;
    return Response{301, {{"location", "http://127.0.0.2:1/book/"}}, {}};
  };
  testing::TempDir dir;
  dir.Write("info.dat", "");
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  try {
    SyncOnce(dir, state, rig);
    ADD_FAILURE() << "the redirect was followed";
  } catch (const MovedElsewhere& e) {
    EXPECT_EQ(e.origin(), "http://127.0.0.2:1");
    EXPECT_THAT(e.what(), HasSubstr("nothing was sent there"));
  }
  rig.ExpectAllInBook();
}

// The server's principal names a home set on another server.
Rigged HomeSetElsewhere(const std::string& home) {
  Rigged rig;
  rig.first = [home](const Request& r) -> std::optional<Response> {
    const std::string ms = "<d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:carddav'>";
    if (SameOrigin(r.url, home) && PathOfUrl(r.url) == "/home/")
      return Response{207, {}, ms + "<d:response><d:href>/home/</d:href><d:propstat><d:prop><d:resourcetype>"
                                    "<d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                                    "</d:propstat></d:response><d:response><d:href>/home/work/</d:href><d:propstat>"
                                    "<d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                                    "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                                    "</d:multistatus>"};
    if (PathOfUrl(r.url) == "/me/")
      return Response{207, {}, ms + "<d:response><d:href>/me/</d:href><d:propstat><d:prop><c:addressbook-home-set>"
                                    "<d:href>" + home + "</d:href></c:addressbook-home-set></d:prop>"
                                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>"};
    return Response{404, {}, {}};
  };
  return rig;
}

TEST(Setup, AMoveToAnotherServerIsTakenOnlyWhenHttpsAndAccepted) {
  testing::TempDir dir;
  ContactFiles files(dir.path());
  {
    Rigged rig = HomeSetElsewhere("http://127.0.0.2:1/home/");
    try {
      SetUpSync(files, rig, {"https://dav.example.org/me/", "ann", "", "", ""});
      ADD_FAILURE() << "a move to http taken";
    } catch (const MovedElsewhere&) {
      ADD_FAILURE() << "a move to http offered";
    } catch (const SyncError& e) {
      EXPECT_THAT(e.what(), HasSubstr("http://127.0.0.2:1/home/"));
      EXPECT_THAT(e.what(), HasSubstr("not https"));
    }
    for (const Request& r : rig.requests) EXPECT_TRUE(SameOrigin(r.url, "https://dav.example.org/")) << r.url;
  }
  Rigged rig = HomeSetElsewhere("https://contacts.example.com/home/");
  SetupRequest request{"https://ann:pw@dav.example.org/me/", "ann", "", "", ""};
  try {
    SetUpSync(files, rig, request);
    ADD_FAILURE() << "the move was taken unasked";
  } catch (const MovedElsewhere& e) {
    EXPECT_EQ(e.origin(), "https://contacts.example.com");
    EXPECT_EQ(e.from(), "https://dav.example.org/me/");
    request.movedTo = e.origin();
  }
  for (const Request& r : rig.requests) EXPECT_TRUE(SameOrigin(r.url, "https://dav.example.org/")) << r.url;
  EXPECT_FALSE(dir.Exists("info.syn"));
  EXPECT_EQ(SetupOrigins(request), (std::vector<std::string>{"https://dav.example.org", "https://contacts.example.com"}));
  const Discovery found = SetUpSync(files, rig, request);
  EXPECT_EQ(found.chosen, "https://contacts.example.com/home/work/");
  EXPECT_EQ(ReadSyncState(files)->book, "https://contacts.example.com/home/work/");
  EXPECT_THAT(dir.Read("info.syn"), Not(HasSubstr("pw")));
}

}  // namespace
}  // namespace tolvane
