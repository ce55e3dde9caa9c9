// The sync against a scripted server: every rule of the merge table on both sides, first
// syncs that pair equal records and cards, a 412 merged in the same run, what the server holds
// beyond our fields, cards the file cannot hold, the number of requests, and a connection
// cut after every request.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/record_walk.h"
#include "contacts/write_transaction.h"
#include "exchange/cp1252.h"
#include "exchange/import.h"
#include "exchange/vcard_mapping.h"
#include "support/faulty_fs.h"
#include "support/temp_dir.h"
#include "sync/card_record.h"
#include "sync/sync.h"
#include "sync/sync_error.h"
#include "sync/sync_state.h"
#include "tests/sync/fake_server.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using testing::FakeServer;
using testing::TempDir;

std::size_t FieldOf(const char* name) {
  const auto fields = Kind(RecordKind::Person).fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (std::strcmp(fields[i], name) == 0) return i;
  return fields.size();
}

Record Person(const std::string& last, const std::string& phone, const std::string& notes = {}) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), notes};
  r.fields[FieldOf("lastname1")] = last;
  r.fields[FieldOf("phone1")] = phone;
  return r;
}

// One device: a folder with its state.
struct Device {
  TempDir dir;
  SyncState state{FakeServer::kBook, {}, {}, {}, {}};
  SyncReport last;
  bool forceDelete = false;

  void Write(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) bytes += EncodeRecord(r) + "\r\n";
    dir.Write("info.dat", bytes);
  }
  std::vector<Record> Records() {
    std::vector<Record> out;
    if (!dir.Exists("info.dat")) return out;
    ContactFiles files(dir.path());
    WalkRecords(files, [&](std::size_t, char, const Record* r) { out.push_back(*r); });
    return out;
  }
  std::vector<std::string> Encoded() {
    std::vector<std::string> out;
    for (const Record& r : Records()) out.push_back(EncodeRecord(r));
    return out;
  }
  // Each record as "last name/phone", and "+" when its notes begin with the conflict line.
  std::vector<std::string> Summary() {
    std::vector<std::string> out;
    for (const Record& r : Records())
      out.push_back(r.fields[0] + "/" + r.fields[FieldOf("phone1")] +
                    (r.notes.starts_with("Conflict copy (") ? "+" : ""));
    return out;
  }
  SyncReport Sync(DavTransport& server, bool dryRun = false) {
    ContactFiles files(dir.path());
    SyncOptions options;
    options.dryRun = dryRun;
    options.forceDelete = forceDelete;
    options.now = [] { return std::string("2024-05-01 12:00"); };
    return last = SyncFolder(files, state, server, options);
  }
};

// Each card on the server as its record's "last name/phone".
std::vector<std::string> ServerSummary(const FakeServer& server) {
  std::vector<std::string> out;
  for (const auto& [href, c] : server.cards) {
    std::string why;
    const auto card = ParseCard(c.text, why);
    const auto r = card ? StoredRecord(*card, why) : std::nullopt;
    out.push_back(r ? r->fields[0] + "/" + r->fields[FieldOf("phone1")] +
                          (r->notes.starts_with("Conflict copy (") ? "+" : "")
                    : "unstorable");
  }
  return out;
}

std::string CardText(const std::string& body) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

// Cards at /book/N.vcf with the UID N, numbered from `first`: a last name, a telephone, and
// further lines.
struct NumberedCard {
  const char *last, *tel, *more;
};
void StoreNumbered(FakeServer& server, std::initializer_list<NumberedCard> cards, int first = 1) {
  for (const NumberedCard& c : cards) {
    const std::string n = std::to_string(first++);
    server.Store("/book/" + n + ".vcf", CardText("UID:" + n + "\r\nN:" + c.last + ";;;;\r\nTEL:" + c.tel + "\r\n" + c.more));
  }
}

std::string OnlyHref(const FakeServer& server) {
  EXPECT_EQ(server.cards.size(), 1u);
  return server.cards.begin()->first;
}

TEST(Sync, AFirstSyncSendsEverythingAndASecondFolderGetsTheSameBytes) {
  FakeServer server;
  Device a, b;
  a.Write({Person("Smith", "1", "line one\r\nline two"), Person("Jones", "2")});
  a.Sync(server);
  EXPECT_EQ(a.last.sent.size(), 2u);
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/1", "Jones/2"));
  b.Sync(server);
  EXPECT_EQ(b.last.received.size(), 2u);
  EXPECT_THAT(b.Encoded(), ::testing::UnorderedElementsAreArray(a.Encoded()));
  // Again on both: nothing to do.
  EXPECT_TRUE(a.Sync(server).sent.empty() && a.last.received.empty());
  EXPECT_TRUE(b.Sync(server).sent.empty() && b.last.received.empty());
}

TEST(Sync, AFirstSyncWithoutStatePairsEqualRecordsAndCards) {
  FakeServer server;
  Device a, b;
  a.Write({Person("Smith", "1"), Person("Jones", "2"), Person("Jones", "2")});
  a.Sync(server);
  b.dir.Write("info.dat", a.dir.Read("info.dat") + EncodeRecord(Person("Brown", "3")) + "\r\n");
  b.Sync(server);  // no state: pairs the three, sends only Brown
  EXPECT_EQ(b.last.sent.size(), 1u);
  EXPECT_TRUE(b.last.received.empty());
  EXPECT_THAT(ServerSummary(server),
              UnorderedElementsAre("Smith/1", "Jones/2", "Jones/2", "Brown/3"));
  // A lost state is no loss either.
  std::filesystem::remove(a.dir / "info.syn");
  a.state.cards.clear();
  a.state.syncToken.clear();
  a.Sync(server);
  EXPECT_EQ(a.last.received.size(), 1u);
  EXPECT_TRUE(a.last.sent.empty());
  EXPECT_EQ(a.Records().size(), 4u);
}

// A contact imported from the phone's own export keeps its card's UID in its notes; the first
// sync with the server that the phone syncs with pairs it with that card, with no copy.
TEST(Sync, AFirstSyncPairsACardWithTheRecordThatKeepsItsUid) {
  FakeServer server;
  const std::string card = CardText("UID:phone-9\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nTEL;TYPE=CELL:555\r\n");
  server.Store("/book/phone-9.vcf", card);
  std::string why;
  const auto parsed = ParseCard(card, why);
  ASSERT_TRUE(parsed) << why;
  const auto imported = StorableContact(ContactOfCard(*parsed), why);
  ASSERT_TRUE(imported) << why;
  ASSERT_THAT(imported->notes, HasSubstr("UID: phone-9"));
  Device a;
  a.Write({*imported});
  a.Sync(server);
  EXPECT_TRUE(a.last.sent.empty());
  EXPECT_TRUE(a.last.received.empty());
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(a.Records().size(), 1u);
}

enum class Act { None, Change, Delete };

struct TableCase {
  Act here, there;
  std::vector<std::string> local, remote;
};

class MergeTable : public ::testing::TestWithParam<TableCase> {};

// Smith's phone was 1 at the last sync; here it becomes 2, there 3.
TEST_P(MergeTable, GivesBothSidesTheSameContacts) {
  const TableCase& c = GetParam();
  FakeServer server;
  Device a;
  a.Write({Person("Jones", "9"), Person("Smith", "1")});
  a.Sync(server);
  std::string smith;
  for (const auto& [href, card] : server.cards)
    if (card.text.find("Smith") != std::string::npos) smith = href;
  if (c.here == Act::Change) a.Write({Person("Jones", "9"), Person("Smith", "2")});
  if (c.here == Act::Delete) a.Write({Person("Jones", "9")});
  if (c.there == Act::Change) server.Store(smith, CardText("N:Smith;;;;\r\nTEL:3\r\n"));
  if (c.there == Act::Delete) server.Remove(smith);
  a.Sync(server);
  std::vector<std::string> local = c.local, remote = c.remote;
  local.insert(local.begin(), "Jones/9");
  remote.insert(remote.begin(), "Jones/9");
  EXPECT_THAT(a.Summary(), ::testing::UnorderedElementsAreArray(local));
  EXPECT_THAT(ServerSummary(server), ::testing::UnorderedElementsAreArray(remote));
  // A second device agrees, and a further sync changes nothing.
  Device b;
  b.Sync(server);
  EXPECT_THAT(b.Summary(), ::testing::UnorderedElementsAreArray(local));
  const std::string bytes = a.dir.Read("info.dat");
  const std::size_t cards = server.cards.size();
  a.Sync(server);
  EXPECT_EQ(a.dir.Read("info.dat"), bytes);
  EXPECT_EQ(server.cards.size(), cards);
}

INSTANTIATE_TEST_SUITE_P(
    Sync, MergeTable,
    ::testing::Values(TableCase{Act::None, Act::None, {"Smith/1"}, {"Smith/1"}},
                      TableCase{Act::None, Act::Change, {"Smith/3"}, {"Smith/3"}},
                      TableCase{Act::None, Act::Delete, {}, {}},
                      TableCase{Act::Change, Act::None, {"Smith/2"}, {"Smith/2"}},
                      TableCase{Act::Change, Act::Change, {"Smith/3", "Smith/2+"}, {"Smith/3", "Smith/2+"}},
                      TableCase{Act::Change, Act::Delete, {"Smith/2"}, {"Smith/2"}},
                      TableCase{Act::Delete, Act::None, {}, {}},
                      TableCase{Act::Delete, Act::Change, {"Smith/3"}, {"Smith/3"}},
                      TableCase{Act::Delete, Act::Delete, {}, {}}));

// A record changed here beside one deleted here keeps its own card: the deleted one's card is
// deleted, not given the changed record's fields, and nothing comes out twice. With the change
// on the server too, the file is what a sync killed after its rewrite leaves.
class ChangedBesideDeleted : public ::testing::TestWithParam<bool> {};

TEST_P(ChangedBesideDeleted, KeepsItsOwnCard) {
  FakeServer server;
  StoreNumbered(server, {{"Jones", "9", ""},
                         {"Dean", "5", "NOTE:met in Oslo\r\nX-FOO:dean\r\n"},
                         {"Smith", "1", "NOTE:met in Oslo\r\nX-FOO:smith\r\n"},
                         {"Brown", "7", ""}});
  Device a;
  a.Sync(server);
  ASSERT_THAT(a.Summary(), ::testing::ElementsAre("Jones/9", "Dean/5", "Smith/1", "Brown/7"));
  std::vector<Record> records = a.Records();
  records.erase(records.begin() + 1);
  records[1].fields[FieldOf("phone1")] = "2";
  a.Write(records);
  if (GetParam())
    StoreNumbered(server, {{"Smith", "2", "NOTE:met in Oslo\r\nX-FOO:smith\r\n"}}, 3);
  a.Sync(server);
  const std::vector<std::string> after = {"Jones/9", "Smith/2", "Brown/7"};
  EXPECT_THAT(a.Summary(), ::testing::ElementsAreArray(after));
  EXPECT_THAT(ServerSummary(server), ::testing::UnorderedElementsAreArray(after));
  EXPECT_FALSE(server.cards.count("/book/2.vcf"));
  EXPECT_THAT(server.cards["/book/3.vcf"].text, HasSubstr("X-FOO:smith"));
  EXPECT_THAT(server.cards["/book/3.vcf"].text, HasSubstr("TEL:2"));
  Device b;
  b.Sync(server);
  EXPECT_THAT(b.Summary(), ::testing::UnorderedElementsAreArray(after));
}

INSTANTIATE_TEST_SUITE_P(Sync, ChangedBesideDeleted, ::testing::Bool());

// Every file-system call of a sync made to fail in turn (the sync stops there, as if killed):
// the next sync finishes the work, and each contact is on each side once. A new card shares a
// field with entries around it; with the parameter, Smith is deleted here before the next
// sync, so that an entry appended by a sync whose state was not written has a card of the
// last sync beside it that it must not take. (Smith's change reached the server before the
// failure: a failure before the state was written brings it back, as a change there.)
class FailedSync : public ::testing::TestWithParam<bool> {};

TEST_P(FailedSync, IsFinishedByTheNextSync) {
  FakeServer base;
  StoreNumbered(base, {{"Jones", "9", ""},
                       {"Dean", "5", "NOTE:met in Oslo\r\n"},
                       {"Smith", "1", "NOTE:met in Oslo\r\n"},
                       {"Brown", "7", "NOTE:met in Rome\r\n"}});
  std::string dat, syn;
  {
    Device a;
    a.Sync(base);
    std::vector<Record> records = a.Records();
    ASSERT_EQ(records.size(), 4u);
    records.pop_back();
    records[2].fields[FieldOf("phone1")] = "2";
    a.Write(records);
    dat = a.dir.Read("info.dat");
    syn = a.dir.Read("info.syn");
  }
  StoreNumbered(base, {{"Green", "8", "NOTE:met in Oslo\r\n"}}, 5);
  StoreNumbered(base, {{"Dean", "55", "NOTE:met in Oslo\r\n"}}, 2);
  base.Remove("/book/1.vcf");
  const std::vector<std::string> all = {"Dean/55", "Smith/2", "Green/8"};
  const std::vector<std::string> withoutSmith = {"Dean/55", "Green/8"};
  testing::FaultyFileSystem fs;
  testing::ScopedFileSystem scoped(&fs);
  long calls = 0;
  for (long n = 0; n == 0 || n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    FakeServer server = base;
    Device a;
    a.dir.Write("info.dat", dat);
    a.dir.Write("info.syn", syn);
    a.state = *ReadSyncState(ContactFiles(a.dir.path()));
    fs.ResetCounts();
    fs.FailCall(n, EIO);
    try {
      a.Sync(server);
    } catch (const FileError&) {
    }
    fs.FailCall(0, 0);
    if (n == 0) calls = fs.calls();
    a.state = *ReadSyncState(ContactFiles(a.dir.path()));
    if (GetParam()) {
      std::vector<Record> records = a.Records();
      std::erase_if(records, [](const Record& r) { return r.fields[0] == "Smith"; });
      a.Write(records);
    }
    a.Sync(server);
    std::vector<std::string> here = a.Summary(), there = ServerSummary(server);
    std::sort(here.begin(), here.end());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(here, there);
    if (GetParam()) EXPECT_THAT(here, ::testing::AnyOf(::testing::UnorderedElementsAreArray(all),
                                                       ::testing::UnorderedElementsAreArray(withoutSmith)));
    else EXPECT_THAT(here, ::testing::UnorderedElementsAreArray(all));
    a.Sync(server);
    EXPECT_TRUE(a.last.sent.empty() && a.last.received.empty() && a.last.deletedHere.empty() &&
                a.last.deletedThere.empty());
  }
  EXPECT_GT(calls, 20);
}

INSTANTIATE_TEST_SUITE_P(Sync, FailedSync, ::testing::Bool());

TEST(Sync, ADeletionSentIsReportedByTheContactsName) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1"), Person("Jones", "2")});
  a.Sync(server);
  a.Write({Person("Jones", "2")});
  a.Sync(server);
  ASSERT_EQ(a.last.deletedThere.size(), 1u);
  EXPECT_EQ(a.last.deletedThere[0].name, "Smith");
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Jones/2"));
}

// Every line of the report names a contact by its label, as the list shows it: "Last, First",
// also for a card the file cannot hold and for one deleted there.
TEST(Sync, RefusedAndDeletedCardsAreNamedByTheirLabel) {
  FakeServer server;
  server.Store("/book/ann.vcf", CardText("N:Smith;Ann;;;\r\nFN:Ann Smith\r\nTEL:1\r\n"));
  server.Store("/book/jp.vcf", CardText("N:\xE6\x97\xA5;Ann;;;\r\nFN:Ann \xE6\x97\xA5\r\n"));
  Device a;
  a.Sync(server);
  ASSERT_EQ(a.last.refused.size(), 1u);
  EXPECT_EQ(a.last.refused[0].name, "\xE6\x97\xA5, Ann");
  a.Write({});
  a.forceDelete = true;
  a.Sync(server);
  ASSERT_EQ(a.last.deletedThere.size(), 1u);
  EXPECT_EQ(a.last.deletedThere[0].name, "Smith, Ann");
}

// The progress of a sync that sends: how many of how many, after each few answers, to the end.
TEST(Sync, TellsHowManyCardsOfHowManyItHasSent) {
  FakeServer server;
  Device a;
  std::vector<Record> records;
  for (int i = 0; i < 40; ++i) records.push_back(Person("P" + std::to_string(i), std::to_string(i)));
  a.Write(records);
  ContactFiles files(a.dir.path());
  SyncOptions options;
  std::vector<std::pair<std::size_t, std::size_t>> told;
  options.sending = [&](std::size_t sent, std::size_t total) { told.emplace_back(sent, total); };
  SyncFolder(files, a.state, server, options);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.back(), std::make_pair(std::size_t{40}, std::size_t{40}));
  for (std::size_t i = 1; i < told.size(); ++i) EXPECT_LT(told[i - 1].first, told[i].first);
}

// Sync settings... changing the interval while a sync runs: the sync's state keeps it.
TEST(Sync, AnIntervalChangedDuringASyncIsKept) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  a.Sync(server);
  server.Store("/book/j.vcf", CardText("N:Jones;;;;\r\nTEL:2\r\n"));
  server.before = [&](const Request& r) {
    if (r.body.find("addressbook-multiget") == std::string::npos) return;
    SyncState changed = *ReadSyncState(ContactFiles(a.dir.path()));
    changed.autoSyncMinutes = 60;
    WriteSyncState(ContactFiles(a.dir.path()), changed);
  };
  a.Sync(server);
  EXPECT_EQ(a.last.received.size(), 1u);
  EXPECT_EQ(ReadSyncState(ContactFiles(a.dir.path()))->autoSyncMinutes, 60);
}

// A sync told to stop before it writes (the desktop's, at exit) leaves info.dat as it was; what
// it sent is on the server, and the next sync takes it in with no duplicate.
TEST(Sync, StoppedBeforeItWritesTheNextSyncFinishesTheWork) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  server.Store("/book/j.vcf", CardText("N:Jones;;;;\r\nTEL:2\r\n"));
  const std::string before = a.dir.Read("info.dat");
  ContactFiles files(a.dir.path());
  SyncOptions options;
  int asked = 0;
  options.waitToWrite = [&] { return ++asked, false; };
  EXPECT_THROW(SyncFolder(files, a.state, server, options), SyncStopped);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(a.dir.Read("info.dat"), before);
  EXPECT_FALSE(a.dir.Exists("info.syn"));
  a.Sync(server);
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/1", "Jones/2"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/1", "Jones/2"));
  a.Sync(server);
  EXPECT_TRUE(a.last.sent.empty() && a.last.received.empty());
}

TEST(Sync, AConflictIsReportedWithBothAndItsCopySaysWhen) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1", "old note")});
  a.Sync(server);
  a.Write({Person("Smith", "2", "old note")});
  server.Store(OnlyHref(server), CardText("N:Smith;;;;\r\nTEL:3\r\n"));
  a.Sync(server);
  ASSERT_EQ(a.last.conflicts.size(), 1u);
  EXPECT_EQ(a.last.conflicts[0].name, "Smith");
  const std::vector<Record> records = a.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].notes, ConflictLine("2024-05-01 12:00") + "\r\nold note");
}

struct RaceCase {
  std::vector<Record> here;  // Smith's record changed, or deleted
  const char* method;        // the request before which another device writes
  std::vector<std::string> after;
};

class Race : public ::testing::TestWithParam<RaceCase> {};

// Another device changes the card just before our PUT or DELETE reaches the server: the 412
// is fetched again and merged in the same run.
TEST_P(Race, A412IsFetchedAgainAndMergedInTheSameRun) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  a.Sync(server);
  const std::string href = OnlyHref(server);
  a.Write(GetParam().here);
  a.forceDelete = GetParam().here.empty();  // the only contact deleted: every one of the last sync
  bool changed = false;
  server.before = [&](const Request& r) {
    if (r.method == GetParam().method && !changed) {
      changed = true;
      server.Store(href, CardText("N:Smith;;;;\r\nTEL:3\r\n"));
    }
  };
  a.Sync(server);
  EXPECT_TRUE(changed);
  EXPECT_THAT(a.Summary(), ::testing::UnorderedElementsAreArray(GetParam().after));
  EXPECT_THAT(ServerSummary(server), ::testing::UnorderedElementsAreArray(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Sync, Race,
    ::testing::Values(RaceCase{{Person("Smith", "2")}, "PUT", {"Smith/3", "Smith/2+"}},
                      RaceCase{{}, "DELETE", {"Smith/3"}}));

TEST(Sync, WhatTheServerHoldsBeyondOurFieldsSurvivesALocalEdit) {
  FakeServer server;
  const std::string original = CardText(
      "UID:abc\r\nN:Smith;John;Q;Dr;Jr\r\nFN:Dr John Q Smith Jr\r\n"
      "item1.TEL;TYPE=CELL:111\r\nitem1.X-ABLABEL:mobile\r\nTEL;TYPE=WORK:222\r\n"
      "TEL;TYPE=HOME:333\r\nX-FOO;X-P=1:bar\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"
      "ADR;TYPE=WORK:PO 5;;1 Main St;Town;;;\r\nCATEGORIES:friends\r\nNOTE:their note\r\n");
  server.Store("/book/abc.vcf", original);
  Device a;
  a.Sync(server);
  std::vector<Record> records = a.Records();
  ASSERT_EQ(records.size(), 1u);
  const std::string notes = records[0].notes;
  records[0].fields[FieldOf("phone1")] = "999";
  a.Write(records);
  a.Sync(server);
  ASSERT_EQ(a.last.sent.size(), 1u);
  const std::string text = server.cards["/book/abc.vcf"].text;
  for (const char* kept : {"UID:abc", "X-FOO;X-P=1:bar", "PHOTO;ENCODING=b;TYPE=JPEG:AAAA",
                           "TEL;TYPE=WORK:222", "TEL;TYPE=HOME:333", "item1.X-ABLABEL:mobile",
                           "N:Smith;John;Q;Dr;Jr", "FN:Dr John Q Smith Jr", "CATEGORIES:friends",
                           "ADR;TYPE=WORK:PO 5;;1 Main St;Town;;;", "NOTE:their note\r\n"})
    EXPECT_THAT(text, HasSubstr(kept));
  EXPECT_THAT(text, HasSubstr("item1.TEL;TYPE=CELL:999"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("111")));
  // Read back, the card is the edited record: no notes line twice.
  Device b;
  b.Sync(server);
  ASSERT_EQ(b.Records().size(), 1u);
  EXPECT_EQ(b.Records()[0].notes, notes);
  EXPECT_EQ(b.dir.Read("info.dat"), a.dir.Read("info.dat"));
}

TEST(Sync, InteropCardsKeepEveryPropertyAfterALocalEdit) {
  const std::filesystem::path dir = std::filesystem::path(TOLVANE_INTEROP_DIR) / "vcard";
  FakeServer server;
  int n = 0;
  std::map<std::string, std::string> originals;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const auto card = ParseCard(text.str(), why);
    if (!card || !IsUtf8(text.str())) continue;  // a server holds its cards in UTF-8
    const std::string href = "/book/" + std::to_string(++n) + ".vcf";
    server.Store(href, text.str());
    originals[href] = text.str();
  }
  Device a;
  a.Sync(server);
  std::vector<Record> records = a.Records();
  for (Record& r : records) r.notes += r.notes.empty() ? "edited" : "\r\nedited";
  for (Record& r : records) r.fields.back() = "http://example.org/edited";
  a.Write(records);
  a.Sync(server);
  EXPECT_EQ(a.last.sent.size(), records.size());
  std::size_t checked = 0;
  for (const auto& [href, text] : originals) {
    std::string why;
    const VCard before = *ParseCard(text, why);
    if (!StoredRecord(before, why)) continue;  // refused: left alone
    const VCard after = *ParseCard(server.cards[href].text, why);
    ++checked;
    // A structured value's empty components at its end say nothing: "N:" is "N:;;;;".
    const auto value = [](const VProperty& p) {
      std::string v = p.value;
      if (p.name == "N" || p.name == "ADR" || p.name == "ORG")
        while (v.ends_with(';')) v.pop_back();
      return v;
    };
    for (const VProperty& p : before.properties) {
      if (p.name == "NOTE" || p.name == "URL" || p.name == "FN" || p.name == "PRODID") continue;
      const bool kept = std::any_of(after.properties.begin(), after.properties.end(), [&](const VProperty& q) {
        return q.name == p.name && q.group == p.group && value(q) == value(p);
      });
      EXPECT_TRUE(kept) << href << ": " << p.name << ":" << p.value;
    }
    // A server refuses a card of two names.
    EXPECT_LE(std::count_if(after.properties.begin(), after.properties.end(),
                            [](const VProperty& q) { return q.name == "N"; }),
              1) << href;
  }
  EXPECT_GT(checked, 5u);
  // A second device reads back every edit, with no notes line twice.
  Device b;
  b.Sync(server);
  EXPECT_THAT(b.Encoded(), ::testing::UnorderedElementsAreArray(a.Encoded()));
}

TEST(Sync, ACardTheFileCannotHoldIsLeftAloneAndNamed) {
  FakeServer server;
  server.Store("/book/jp.vcf", CardText("N:\xE6\x97\xA5\xE6\x9C\xAC;;;;\r\nFN:\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
  Device a;
  a.Sync(server);
  ASSERT_EQ(a.last.refused.size(), 1u);
  EXPECT_EQ(a.last.refused[0].name, "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_TRUE(a.Records().empty());
  a.Sync(server);
  a.Sync(server);
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_EQ(server.Count("DELETE") + server.Count("PUT"), 0u);
}

class NoChange : public ::testing::TestWithParam<bool> {};

TEST_P(NoChange, MakesAConstantNumberOfRequests) {
  std::vector<std::size_t> counts;
  for (const int n : {3, 60}) {
    FakeServer server;
    server.offersSyncCollection = GetParam();
    Device a;
    std::vector<Record> records;
    for (int i = 0; i < n; ++i) records.push_back(Person("P" + std::to_string(i), std::to_string(i)));
    a.Write(records);
    a.Sync(server);
    a.Sync(server);
    server.requests.clear();
    a.Sync(server);
    counts.push_back(server.requests.size());
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(counts[0], 1u);
}

INSTANTIATE_TEST_SUITE_P(Sync, NoChange, ::testing::Bool());

// The connection drops after the first k requests; the next sync finishes the work.
class CutShort : public ::testing::TestWithParam<int> {};

TEST_P(CutShort, TheNextSyncFinishesWithNoDuplicateAndNoLoss) {
  FakeServer server;
  Device a, b;
  a.Write({Person("A", "1"), Person("B", "2"), Person("C", "3")});
  a.Sync(server);
  b.Sync(server);
  // Changes on both sides, then a sync of a cut short.
  a.Write({Person("A", "10"), Person("C", "3"), Person("D", "4")});
  for (const auto& [href, c] : server.cards)
    if (c.text.find("N:C") != std::string::npos) server.Store(href, CardText("N:C;;;;\r\nTEL:30\r\n"));
  int left = GetParam();
  server.before = [&](const Request&) {
    if (left-- == 0) throw SyncError("connection dropped");
  };
  try {
    a.Sync(server);
  } catch (const SyncError&) {
  }
  server.before = nullptr;
  a.Sync(server);
  b.Sync(server);
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("A/10", "C/30", "D/4"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("A/10", "C/30", "D/4"));
  EXPECT_THAT(b.Summary(), UnorderedElementsAre("A/10", "C/30", "D/4"));
}

INSTANTIATE_TEST_SUITE_P(Sync, CutShort, ::testing::Range(0, 6));

// The folder is not locked while the server's cards are fetched: a window's Add and Edit made
// then (under the lock, which it gets at once) are read again and merged in the same run.
TEST(Sync, AChangeMadeWhileTheCardsAreFetchedIsReadAgainAndKept) {
  FakeServer server;
  Device a, b;
  a.Write({Person("Smith", "1"), Person("Jones", "2")});
  a.Sync(server);
  b.Sync(server);
  b.Write({Person("Smith", "1"), Person("Jones", "20")});
  b.Sync(server);
  bool changed = false;
  server.before = [&](const Request& r) {
    if (changed || r.body.find("addressbook-multiget") == std::string::npos) return;
    changed = true;
    ContactFiles files(a.dir.path());
    files.lockWait = std::chrono::milliseconds(0);
    LockScope lock(files, LockKind::Exclusive);  // FolderBusy if the sync held it
    a.Write({Person("Smith", "10"), Person("Jones", "2"), Person("Brown", "3")});
  };
  a.Sync(server);
  ASSERT_TRUE(changed);
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/10", "Jones/20", "Brown/3"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/10", "Jones/20", "Brown/3"));
  server.before = nullptr;
  b.Sync(server);
  EXPECT_THAT(b.Encoded(), ::testing::UnorderedElementsAreArray(a.Encoded()));
}

// One sync of a folder at a time: a second one started while the first talks to the server
// is refused at once with nothing changed, and the first one finishes.
TEST(Sync, ASecondSyncOfTheFolderWhileOneRunsIsRefusedAndChangesNothing) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  a.Sync(server);
  a.Write({Person("Smith", "1"), Person("Jones", "2")});
  server.Store("/book/x.vcf", CardText("N:Brown;;;;\r\nTEL:3\r\n"));
  bool ran = false;
  std::string refused;
  server.before = [&](const Request& r) {
    if (ran || r.body.find("addressbook-multiget") == std::string::npos) return;
    ran = true;
    ContactFiles files(a.dir.path());
    files.lockWait = std::chrono::milliseconds(0);
    SyncState other = a.state;
    const std::size_t requests = server.requests.size();
    try {
      SyncFolder(files, other, server, {});
    } catch (const SyncError& e) {
      refused = e.what();
    }
    EXPECT_EQ(server.requests.size(), requests);
  };
  const std::string syn = a.dir.Read("info.syn");
  a.Sync(server);
  ASSERT_TRUE(ran);
  EXPECT_THAT(refused, HasSubstr("another sync of this folder is running"));
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/1", "Jones/2", "Brown/3"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/1", "Jones/2", "Brown/3"));
  server.before = nullptr;
  a.Sync(server);
  EXPECT_TRUE(a.last.sent.empty() && a.last.received.empty());
}

TEST(Sync, ADryRunChangesNothingOnEitherSide) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  server.Store("/book/x.vcf", CardText("N:Jones;;;;\r\n"));
  const std::string bytes = a.dir.Read("info.dat");
  a.Sync(server, true);
  EXPECT_EQ(a.last.sent.size(), 1u);
  EXPECT_EQ(a.last.received.size(), 1u);
  EXPECT_EQ(a.dir.Read("info.dat"), bytes);
  EXPECT_EQ(server.cards.size(), 1u);
  EXPECT_FALSE(a.dir.Exists("info.syn"));
}

TEST(EmptiedSide, IsWhenEveryContactOfTheLastSyncIsGoneFromOneSideAndTheOtherStillHasSome) {
  const struct {
    LastSyncLeft left;  // records, records here, cards, cards there
    Emptied side;
  } cases[] = {
      {{0, 0, 0, 0}, Emptied::No},     // a first sync
      {{3, 3, 3, 3}, Emptied::No},     // nothing gone
      {{3, 1, 3, 3}, Emptied::No},     // some gone here
      {{3, 3, 3, 1}, Emptied::No},     // some gone there
      {{3, 0, 3, 3}, Emptied::Here},   // info.dat emptied
      {{1, 0, 1, 1}, Emptied::Here},   // the only contact deleted here
      {{3, 0, 4, 1}, Emptied::Here},   // a card the file could not hold is left there
      {{3, 3, 3, 0}, Emptied::There},  // the book emptied on the server
      {{3, 1, 3, 0}, Emptied::There},
      {{3, 0, 3, 0}, Emptied::No},     // gone from both: nothing to delete
      {{0, 0, 2, 2}, Emptied::No},     // only cards the file could not hold
      {{0, 0, 2, 0}, Emptied::No},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EmptiedSide(c.left), c.side) << c.left.records << " " << c.left.recordsHere << " " << c.left.cards
                                           << " " << c.left.cardsThere;
}

// The side that a sync refused to empty, and what it said; a failure when it ran.
std::pair<WouldEmpty::Side, std::string> RefusedSync(Device& a, FakeServer& server) {
  try {
    a.Sync(server);
  } catch (const WouldEmpty& e) {
    return {e.side(), e.what()};
  }
  ADD_FAILURE() << "the sync emptied a side";
  return {};
}

// What info.dat can hold after it was emptied by another program: nothing, a file removed, or
// only a contact added since.
class EmptiedHere : public ::testing::TestWithParam<int> {};

TEST_P(EmptiedHere, ChangesNothingOnEitherSideUntilForced) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1"), Person("Jones", "2"), Person("Brown", "3")});
  a.Sync(server);
  ASSERT_EQ(server.cards.size(), 3u);
  if (GetParam() == 0) a.Write({});
  if (GetParam() == 1) std::filesystem::remove(a.dir / "info.dat");
  if (GetParam() == 2) a.Write({Person("Green", "4")});
  const bool existed = a.dir.Exists("info.dat");
  const std::string dat = existed ? a.dir.Read("info.dat") : "", syn = a.dir.Read("info.syn");
  const auto cards = server.cards;
  const auto [side, text] = RefusedSync(a, server);
  EXPECT_EQ(side, WouldEmpty::Side::Here);
  EXPECT_THAT(text, HasSubstr("every contact of the last sync (3) is gone from info.dat"));
  EXPECT_EQ(server.Count("DELETE") + server.Count("PUT"), 3u);  // the first sync's PUTs alone
  EXPECT_EQ(server.cards.size(), cards.size());
  EXPECT_EQ(a.dir.Exists("info.dat"), existed);
  if (existed) EXPECT_EQ(a.dir.Read("info.dat"), dat);
  EXPECT_EQ(a.dir.Read("info.syn"), syn);
  EXPECT_THROW(a.Sync(server, true), WouldEmpty);  // a dry run tells the same
  a.forceDelete = true;
  a.Sync(server);
  // Forced, Green is paired with a card of the last sync by its place, as any sync pairs it.
  const std::size_t left = GetParam() == 2 ? 1 : 0;
  EXPECT_EQ(a.last.deletedThere.size(), 3 - left);
  EXPECT_EQ(server.cards.size(), left);
  a.forceDelete = false;
  a.Sync(server);  // the state now knows only what is left: nothing more to refuse
  EXPECT_TRUE(a.last.deletedThere.empty() && a.last.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(Sync, EmptiedHere, ::testing::Range(0, 3));

TEST(Sync, ABookEmptiedOnTheServerEmptiesNoFileUntilForced) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1"), Person("Jones", "2")});
  a.Sync(server);
  for (const std::string href : {server.cards.begin()->first, std::next(server.cards.begin())->first})
    server.Remove(href);
  StoreNumbered(server, {{"Green", "4", ""}});  // a new card is no card of the last sync
  const std::string dat = a.dir.Read("info.dat"), syn = a.dir.Read("info.syn");
  for (const bool offered : {true, false}) {  // by sync-collection, and by a listing
    server.offersSyncCollection = offered;
    const auto [side, text] = RefusedSync(a, server);
    EXPECT_EQ(side, WouldEmpty::Side::There);
    EXPECT_THAT(text, HasSubstr("every card of the last sync (2) is gone from the address book"));
    EXPECT_EQ(a.dir.Read("info.dat"), dat);
    EXPECT_EQ(a.dir.Read("info.syn"), syn);
    EXPECT_EQ(server.cards.size(), 1u);
  }
  a.forceDelete = true;
  a.Sync(server);
  EXPECT_EQ(a.last.deletedHere.size(), 2u);
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Green/4"));
}

// A card's line: href, ETag, UID, hash, place, kind digit, and the fields' hashes, which a
// state written before they were kept lacks.
TEST(SyncState, ReadsCardLinesWithAndWithoutTheFieldsHashes) {
  const struct {
    const char* line;
    bool read;
    const char* fields;
  } cases[] = {
      {"card\t/b/1.vcf\t\"e1\"\tu1\tff\t3\t1\n", true, ""},
      {"card\t/b/1.vcf\t\"e1\"\tu1\tff\t3\t1\t00001a2b\n", true, "00001a2b"},
      {"card\t/b/1.vcf\t\"e1\"\tu1\tff\t3\t1\t00001a2\n", false, ""},
      {"card\t/b/1.vcf\t\"e1\"\tu1\tff\t3\t1\t0000XYZW\n", false, ""},
      {"card\t/b/1.vcf\t\"e1\"\tu1\tff\t3\t1\t0000\textra\n", false, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ContactFiles files(dir.path());
    dir.Write("info.syn", std::string("tolvane sync state 1\nbook\thttp://127.0.0.1/b/\n") + c.line);
    if (!c.read) {
      EXPECT_THROW(ReadSyncState(files), SyncError) << c.line;
      continue;
    }
    const auto state = ReadSyncState(files);
    ASSERT_TRUE(state && state->cards.size() == 1) << c.line;
    EXPECT_EQ(state->cards[0].fields, c.fields);
    EXPECT_EQ(state->cards[0].ordinal, 3u);
    WriteSyncState(files, *state);
    EXPECT_EQ(ReadSyncState(files)->cards[0].fields, c.fields);
  }
  // Four hex digits a field and then the notes; "0000" only for an empty value; a change of one
  // field changes its four digits alone.
  Record r = Person("Smith", "1", "a note");
  const std::string f = FieldSignature(r);
  ASSERT_EQ(f.size(), (r.fields.size() + 1) * 4);
  std::size_t empty = 0;
  for (std::size_t at = 0; at < f.size(); at += 4) empty += f.compare(at, 4, "0000") == 0;
  EXPECT_EQ(empty, r.fields.size() - 2);
  r.fields[FieldOf("phone1")] = "2";
  const std::string g = FieldSignature(r);
  for (std::size_t at = 0; at < f.size(); at += 4)
    EXPECT_EQ(f.compare(at, 4, g, at, 4) != 0, at == FieldOf("phone1") * 4) << at;
}

TEST(SyncState, KeepsTheHashOfEachRecordsBytesThatEarlierVersionsWrote) {
  // The hash in info.syn of a record's bytes is the one an earlier version wrote for them, so
  // that a state it wrote still pairs the same records.
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1")});
  a.Sync(server);
  const std::string syn = a.dir.Read("info.syn");
  const std::size_t card = syn.find("\ncard\t");
  ASSERT_NE(card, std::string::npos) << syn;
  std::istringstream line(syn.substr(card + 1, syn.find('\n', card + 1) - card - 1));
  std::vector<std::string> columns;
  for (std::string column; std::getline(line, column, '\t');) columns.push_back(column);
  ASSERT_GE(columns.size(), 5u) << syn;
  EXPECT_EQ(columns[4], "a4747a94d4ca9c7e");
  // The marker line, the last name, eleven empty fields, the telephone, six empty fields and
  // the empty notes.
  std::string bytes = "!\xFF" "1\r\nSmith";
  for (int i = 0; i < 11; ++i) bytes += "\r\n";
  bytes += "\r\n1";
  for (int i = 0; i < 7; ++i) bytes += "\r\n";
  EXPECT_EQ(a.dir.Read("info.dat"), bytes + "\r\n");
  EXPECT_EQ(RecordHash(bytes), 0xa4747a94d4ca9c7eULL);
}

TEST(SyncState, IsOwnOnlyWhenNobodyElseCanWriteIt) {
  TempDir dir;
  ContactFiles files(dir.path());
  SyncState state;
  state.book = "https://dav.example.org/book/";
  state.passwordCommand = "pass show dav";
  WriteSyncState(files, state);
  const auto path = dir.path() + "/info.syn";
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const struct {
    std::filesystem::perms perms;
    bool own;
  } cases[] = {
      {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, true},
      {std::filesystem::perms::owner_all | std::filesystem::perms::group_read, true},
      {std::filesystem::perms::owner_all | std::filesystem::perms::group_write, false},
      {std::filesystem::perms::owner_all | std::filesystem::perms::others_write, false},
  };
  for (const auto& c : cases) {
    std::filesystem::permissions(path, c.perms);
    const auto read = ReadSyncState(files);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->passwordCommand, "pass show dav");
    EXPECT_EQ(read->own, c.own) << static_cast<int>(c.perms);
    WriteSyncState(files, *read);  // a state not the user's alone is not made so by a write
    EXPECT_EQ(ReadSyncState(files)->own, c.own) << static_cast<int>(c.perms);
  }
}

// A state written before the interval was kept is read with the default one; the line is
// read back as written.
TEST(SyncStateFile, TheAutoSyncLineIsReadAsWrittenAndDefaultsWhenMissing) {
  TempDir dir;
  ContactFiles files(dir.path());
  const std::pair<const char*, int> cases[] = {{"", kDefaultAutoSyncMinutes}, {"auto-sync\t7\n", 7},
                                               {"auto-sync\toff\n", 0}};
  for (const auto& [line, minutes] : cases) {
    dir.Write("info.syn", std::string("tolvane sync state 1\nbook\thttp://127.0.0.1:1/book/\n") + line);
    auto state = ReadSyncState(files);
    ASSERT_TRUE(state) << line;
    EXPECT_EQ(state->autoSyncMinutes, minutes) << line;
    WriteSyncState(files, *state);
    EXPECT_EQ(ReadSyncState(files)->autoSyncMinutes, minutes) << line;
  }
  for (const char* bad : {"auto-sync\t0\n", "auto-sync\tsoon\n", "auto-sync\t-1\n"}) {
    dir.Write("info.syn", std::string("tolvane sync state 1\n") + bad);
    EXPECT_THROW(ReadSyncState(files), SyncError) << bad;
  }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The folder is not locked while the sync talks to the server: a window's Add during a first
// sync of 2,000 contacts goes through at once, and the next sync sends it, with no duplicate.
TEST(Sync, AnAddDuringAFirstSyncOfTwoThousandGoesThroughAtOnceAndIsSentNext) {
  FakeServer server;
  Device a;
  std::vector<Record> records;
  for (int i = 0; i < 2000; ++i) records.push_back(Person("P" + std::to_string(i), std::to_string(i)));
  a.Write(records);
  int puts = 0;
  bool added = false;
  server.before = [&](const Request& r) {
    if (r.method != "PUT" || ++puts != 1000) return;
    ContactFiles files(a.dir.path());
    files.lockWait = std::chrono::milliseconds(0);
    WriteTransaction write(files, {IfChanged::GoOn});  // FolderBusy if the sync held the lock
    const Record added_[] = {Person("Added", "5")};
    write.Append(added_);
    added = true;
  };
  a.Sync(server);
  ASSERT_TRUE(added);
  EXPECT_EQ(a.Records().size(), 2001u);
  server.before = nullptr;
  a.Sync(server);
  EXPECT_EQ(server.cards.size(), 2001u);
  EXPECT_EQ(a.Records().size(), 2001u);
  EXPECT_THAT(ServerSummary(server), ::testing::Contains("Added/5"));
  a.Sync(server);
  EXPECT_TRUE(a.last.sent.empty() && a.last.received.empty());
}

// A server whose PUT answers carry no ETag: the sync learns each one before it writes its
// state, so that a later deletion here is sent and a change there is taken, with no conflict.
TEST(Sync, APutAnsweredWithoutAnEtagLeavesNoEmptyEtagInTheState) {
  FakeServer server;
  server.putGivesEtag = false;
  Device a;
  a.Write({Person("Smith", "1"), Person("Jones", "2"), Person("Brown", "3")});
  a.Sync(server);
  for (const CardState& c : a.state.cards) EXPECT_FALSE(c.etag.empty()) << c.href;
  EXPECT_THAT(a.dir.Read("info.syn"), ::testing::Not(HasSubstr("\t\t")));
  // Jones is deleted here; Smith changes there.
  a.Write({Person("Smith", "1"), Person("Brown", "3")});
  for (const auto& [href, c] : server.cards)
    if (c.text.find("N:Smith") != std::string::npos) server.Store(href, CardText("N:Smith;;;;\r\nTEL:10\r\n"));
  a.Sync(server);
  EXPECT_TRUE(a.last.conflicts.empty());
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/10", "Brown/3"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/10", "Brown/3"));
}

// A server that answers 412 to every PUT of a change: after the tries, the change is left for
// the next sync, kept here and named; no record is doubled and no card has two state lines.
TEST(Sync, APutRefusedWith412EveryTimeIsLeftForTheNextSync) {
  FakeServer server;
  Device a;
  a.Write({Person("Smith", "1"), Person("Jones", "2")});
  a.Sync(server);
  a.Write({Person("Smith", "10"), Person("Jones", "2")});
  server.refusesIfMatch = true;
  a.Sync(server);
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/10", "Jones/2"));
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/1", "Jones/2"));
  ASSERT_EQ(a.last.refused.size(), 1u);
  EXPECT_EQ(a.last.refused[0].name, "Smith");
  EXPECT_TRUE(a.last.sent.empty() && a.last.conflicts.empty());
  std::set<std::string> hrefs;
  for (const CardState& c : a.state.cards) EXPECT_TRUE(hrefs.insert(c.href).second) << c.href;
  EXPECT_EQ(a.state.cards.size(), 2u);
  server.refusesIfMatch = false;
  a.Sync(server);
  EXPECT_EQ(a.last.sent.size(), 1u);
  EXPECT_THAT(ServerSummary(server), UnorderedElementsAre("Smith/10", "Jones/2"));
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Smith/10", "Jones/2"));
}

// A server that tells changes by comparing what it held at the two tokens: the token kept is
// taken after our own PUTs, so that a card we made and the server then deleted is reported.
TEST(Sync, ACardWeMadeThenDeletedOnTheServerIsDeletedHereOnASnapshotServer) {
  FakeServer server;
  server.snapshotDeltas = true;
  Device a;
  a.Write({Person("Jones", "2")});
  a.Sync(server);
  a.Write({Person("Jones", "2"), Person("Smith", "1")});
  a.Sync(server);
  ASSERT_EQ(a.last.sent.size(), 1u);
  for (const auto& [href, c] : std::map(server.cards))
    if (c.text.find("N:Smith") != std::string::npos) server.Remove(href);
  a.Sync(server);
  ASSERT_EQ(a.last.deletedHere.size(), 1u);
  EXPECT_EQ(a.last.deletedHere[0].name, "Smith");
  EXPECT_THAT(a.Summary(), UnorderedElementsAre("Jones/2"));
}

// The notes lines that stand for the card's other properties are those properties: a line
// edited here changes the property on the server, one deleted deletes it, a new one adds one;
// nothing is doubled on either side, and the user's own lines go out as NOTE as typed.
struct NotesEdit {
  const char* what;
  const char* from;  // a line of the notes, or nullptr to add `to`
  const char* to;    // its new text, or nullptr to delete it
  std::vector<std::string> present, absent;  // in the server's card
};

class NotesLines : public ::testing::TestWithParam<NotesEdit> {};

TEST_P(NotesLines, ChangeTheServersPropertiesAndNothingIsDoubled) {
  const NotesEdit& e = GetParam();
  FakeServer server;
  server.Store("/book/abc.vcf",
               CardText("UID:abc\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\nTEL;TYPE=CELL:111\r\nTEL;TYPE=WORK:222\r\n"
                        "TEL;TYPE=HOME:333\r\nX-FOO;X-P=1:bar\r\nCATEGORIES:friends,golf\r\nNOTE:my own line\r\n"));
  Device a;
  a.Sync(server);
  std::vector<Record> records = a.Records();
  ASSERT_EQ(records.size(), 1u);
  std::string& notes = records[0].notes;
  if (!e.from) {
    notes += std::string("\r\n") + e.to;
  } else {
    const std::size_t at = notes.find(e.from);
    ASSERT_NE(at, std::string::npos) << notes;
    const std::size_t end = notes.find("\r\n", at);
    const std::size_t len = (end == std::string::npos ? notes.size() : end) - at;
    if (e.to) notes.replace(at, len, e.to);
    else notes.erase(at > 0 ? at - 2 : at, len + 2 > notes.size() ? notes.size() : len + 2);
  }
  const std::string edited = notes;
  a.Write(records);
  a.Sync(server);
  ASSERT_EQ(a.last.sent.size(), 1u);
  const std::string text = server.cards["/book/abc.vcf"].text;
  const auto times = [&](const std::string& p) {
    std::size_t n = 0;
    for (std::size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 1)) ++n;
    return n;
  };
  for (const std::string& p : e.present) EXPECT_EQ(times(p), 1u) << p << " in\n" << text;
  for (const std::string& p : e.absent) EXPECT_EQ(times(p), 0u) << p << " in\n" << text;
  EXPECT_EQ(times("NOTE:my own line\r\n"), 1u) << text;
  // Both sides hold the same lines, each once; a further sync has nothing to do.
  const auto sortedLines = [](std::string s) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= s.size();) {
      const std::size_t end = std::min(s.find("\r\n", at), s.size());
      lines.push_back(s.substr(at, end - at));
      at = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  Device b;
  b.Sync(server);
  ASSERT_EQ(b.Records().size(), 1u);
  EXPECT_EQ(sortedLines(b.Records()[0].notes), sortedLines(edited));
  EXPECT_EQ(sortedLines(a.Records()[0].notes), sortedLines(edited));
  a.Sync(server);
  b.Sync(server);
  EXPECT_TRUE(a.last.sent.empty() && a.last.received.empty() && b.last.sent.empty() && b.last.received.empty());
}

void PrintTo(const NotesEdit& e, std::ostream* os) { *os << e.what; }

INSTANTIATE_TEST_SUITE_P(
    Sync, NotesLines,
    ::testing::Values(
        NotesEdit{"a third phone edited", "Phone (home): 333", "Phone (home): 444", {"TEL;TYPE=HOME:444"}, {"333"}},
        NotesEdit{"a third phone deleted", "Phone (home): 333", nullptr, {"TEL;TYPE=WORK:222"}, {"333"}},
        NotesEdit{"a fourth phone added", nullptr, "Phone (work): 555", {"TEL;TYPE=HOME:333", "TEL;TYPE=WORK:555"}, {}},
        NotesEdit{"an X- property edited", "X-FOO: bar", "X-FOO: baz", {"X-FOO", ":baz"}, {":bar"}},
        NotesEdit{"an X- property deleted", "X-FOO: bar", nullptr, {"TEL;TYPE=HOME:333"}, {"X-FOO"}},
        NotesEdit{"an X- property added", nullptr, "X-BAR: new", {"X-BAR:new", "X-FOO;X-P=1:bar"}, {}},
        NotesEdit{"categories edited", "Categories: friends, golf", "Categories: friends, chess",
                  {"CATEGORIES:friends,chess"}, {"golf"}},
        NotesEdit{"categories deleted", "Categories: friends, golf", nullptr, {"X-FOO;X-P=1:bar"}, {"CATEGORIES"}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace tolvane
