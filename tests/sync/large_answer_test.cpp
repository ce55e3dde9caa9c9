// Large answers: a multiget holding a card of 12 MB among small ones syncs the small ones and
// either keeps the large one or refuses it by name; the XML layer reads a text node far over
// libxml2's usual bound, refuses a document type, and never quotes the answer in its errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "contacts/record_walk.h"
#include "exchange/input_limits.h"
#include "support/temp_dir.h"
#include "sync/dav_xml.h"
#include "sync/sync.h"
#include "sync/sync_error.h"
#include "sync/sync_state.h"
#include "tests/sync/fake_server.h"

namespace tolvane {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::FakeServer;
using testing::TempDir;

std::string Card(const std::string& uid, const std::string& name, const std::string& more = {}) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + name + ";;;;\r\nFN:" + name + "\r\n" + more +
         "END:VCARD\r\n";
}

// A base64 picture of about `bytes`, folded as vCard 3.0 writes it.
std::string Picture(std::size_t bytes) {
  std::string line = "PHOTO;ENCODING=b;TYPE=JPEG:";
  const std::string chunk = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0NTY3ODkwYWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4";
  while (line.size() < bytes) line += "\r\n " + chunk;
  return line + "\r\n";
}

std::vector<std::string> LastNames(const TempDir& dir) {
  std::vector<std::string> names;
  ContactFiles files(dir.path());
  WalkRecords(files, [&](std::size_t, char, const Record* r) { names.push_back(r->fields[0]); });
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LargeAnswer, ACardOf12MbInAMultigetSyncsWithTheOthers) {
  FakeServer server;
  server.Store("/book/1.vcf", Card("1", "Adams"));
  server.Store("/book/2.vcf", Card("2", "Photo", Picture(12'000'000)));
  server.Store("/book/3.vcf", Card("3", "Clark"));
  TempDir dir;
  ContactFiles files(dir.path());
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  const SyncReport report = SyncFolder(files, state, server, {});
  EXPECT_EQ(server.Count("REPORT"), 1u) << "the three cards come in one multiget";
  EXPECT_EQ(report.received.size(), 3u);
  EXPECT_TRUE(report.refused.empty());
  EXPECT_EQ(LastNames(dir), (std::vector<std::string>{"Adams", "Clark", "Photo"}));
  // The picture stays on the server: the next sync changes nothing there.
  const std::string photo = server.cards["/book/2.vcf"].text;
  const SyncReport again = SyncFolder(files, state, server, {});
  EXPECT_TRUE(again.sent.empty() && again.received.empty() && again.refused.empty());
  EXPECT_EQ(server.cards["/book/2.vcf"].text, photo);
}

// A line over the vCard reader's bound that is no picture cannot be kept: that card alone is
// refused, by its name, and the others come in.
TEST(LargeAnswer, ACardTooLargeToKeepIsRefusedByNameAndTheRestSyncs) {
  FakeServer server;
  server.Store("/book/1.vcf", Card("1", "Adams"));
  server.Store("/book/2.vcf", Card("2", "Huge", "NOTE:" + std::string(kMaxVCardProperty + 1024, 'x') + "\r\n"));
  server.Store("/book/3.vcf", Card("3", "Clark"));
  TempDir dir;
  ContactFiles files(dir.path());
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  const SyncReport report = SyncFolder(files, state, server, {});
  EXPECT_EQ(LastNames(dir), (std::vector<std::string>{"Adams", "Clark"}));
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_THAT(report.refused[0].name, AnyOf("Huge", "/book/2.vcf"));
  EXPECT_THAT(report.refused[0].why, HasSubstr("holds a property over 16 MiB"));
  EXPECT_THAT(report.refused[0].why, Not(HasSubstr("xxxx")));
  EXPECT_EQ(server.cards.size(), 3u) << "the refused card is left alone on the server";
}

TEST(LargeAnswer, ATextNodeFarOverTenMegabytesIsRead) {
  std::string text;
  while (text.size() < 12'000'000) text += " QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0NTY3ODkwYWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4\n";
  const std::string xml = "<d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:carddav'><d:response>"
                          "<d:href>/book/a.vcf</d:href><d:propstat><d:prop><c:address-data>" + text +
                          "</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                          "</d:response></d:multistatus>";
  std::string error;
  const auto ms = ParseMultistatus(xml, &error);
  ASSERT_TRUE(ms) << error;
  const DavProp* data = ms->responses.at(0).Find(kCardDavNs, "address-data");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text.size(), text.size());
}

// Each answer holds a card's bytes ("Secret", "555-0199"); the error says where and why in
// our words, never what the answer holds.
TEST(LargeAnswer, AnIllFormedAnswersErrorHoldsNoCardBytes) {
  const std::string head = "<?xml version='1.0'?>\n<d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:carddav'>"
                           "<d:response><d:href>/book/Secret.vcf</d:href><d:propstat><d:prop><c:address-data>";
  const std::string card = "BEGIN:VCARD\nN:Secret;;;;\nTEL:555-0199\nEND:VCARD\n";
  const struct {
    const char* name;
    std::string xml;
    const char* says;
  } cases[] = {
      {"cut off", head + card, "not closed"},
      {"wrong end tag", head + card + "</c:Secret></d:prop></d:propstat></d:response></d:multistatus>",
       "another one's end tag"},
      {"unknown entity", head + card + "&Secret;</c:address-data></d:prop></d:propstat></d:response></d:multistatus>",
       "entity"},
      {"control byte", head + card + "\x01</c:address-data></d:prop></d:propstat></d:response></d:multistatus>",
       "character"},
      {"not UTF-8", head + "Secret \xC3\x28 555-0199</c:address-data></d:prop></d:propstat></d:response></d:multistatus>",
       "not UTF-8"},
      {"after the end", head + card + "</c:address-data></d:prop></d:propstat></d:response></d:multistatus><Secret/>",
       "after the end"},
      {"no element", "<?xml version='1.0'?>", "no element"},
  };
  for (const auto& c : cases) {
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ParseMultistatus(c.xml, &error)) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name << ": libxml2 printed it";
    EXPECT_THAT(error, HasSubstr("not well-formed XML (line ")) << c.name;
    EXPECT_THAT(error, HasSubstr(c.says)) << c.name;
    for (const char* bytes : {"Secret", "555-0199", "VCARD", "address-data"})
      EXPECT_THAT(error, Not(HasSubstr(bytes))) << c.name;
  }
}

// Entities that would grow to gigabytes, and an external one: refused at the document type,
// before any is declared.
TEST(LargeAnswer, ADocumentTypeIsRefusedBeforeItsEntities) {
  const std::string laughs =
      "<?xml version='1.0'?><!DOCTYPE d:multistatus [<!ENTITY a 'aaaaaaaaaa'>"
      "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
      "<!ENTITY e '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
      "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'><!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>]>"
      "<d:multistatus xmlns:d='DAV:'><d:response><d:href>&h;&h;&h;&h;&h;&h;&h;&h;</d:href></d:response></d:multistatus>";
  const std::string external =
      "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
      "<d:multistatus xmlns:d='DAV:'><d:response><d:href>&x;</d:href></d:response></d:multistatus>";
  for (const std::string& xml : {laughs, external}) {
    std::string error;
    EXPECT_FALSE(ParseMultistatus(xml, &error));
    EXPECT_EQ(error, "the server's answer declares a document type, which no WebDAV answer does");
  }
}

}  // namespace
}  // namespace tolvane
