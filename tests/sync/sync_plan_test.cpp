// The sync's decisions without a server or a file: for each row of the merge table (the
// last sync's state, the record here, the card there) the actions planned, the state's
// lines they leave, and that the plan made once those actions are done asks for nothing more.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "contacts/record_lines.h"
#include "sync/card_record.h"
#include "sync/sync_error.h"
#include "sync/sync_plan.h"

namespace tolvane {
namespace {

using Act = SyncAction::Kind;
using ::testing::ElementsAreArray;

constexpr char kBook[] = "http://127.0.0.1:1/book/";
constexpr char kHref[] = "/book/1.vcf";

Record Person(const std::string& last, const std::string& phone) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), {}};
  r.fields[0] = last;
  for (std::size_t i = 0; i < r.fields.size(); ++i)
    if (std::strcmp(Kind(RecordKind::Person).fields[i], "phone1") == 0) r.fields[i] = phone;
  return r;
}

std::string Text(const Record& r, const std::string& uid) { return NewCardText(r, uid); }

// Smith, phone 1, at the last sync; "2" is the change here, "3" the change there.
struct Row {
  const char* name;
  const char* here;   // nullptr: deleted here; else the phone
  const char* there;  // nullptr: deleted there; else the phone
  std::vector<Act> actions;
  std::size_t lines;  // the state's lines the plan leaves
};

struct World {
  SyncState state{kBook, {}, {}, {}, {}};
  std::vector<LocalRecord> locals;
  ServerView server;

  SyncPlan Plan(bool defer = false) const {
    return PlanSync({state, locals, server, false, defer, "2024-05-01 12:00"});
  }
  void Here(const Record& r) { locals.push_back(LocalOf(locals.size() + 1, '1', &r)); }
  void There(const std::string& href, const std::string& etag, const Record& r) {
    server.etags[href] = etag;
    server.cards[href] = CardOf(etag, Text(r, href));
  }
};

// The state after a sync of Smith/1, with Jones/9 beside it so that no side is ever emptied.
World Synced() {
  World w;
  const Record smith = Person("Smith", "1"), jones = Person("Jones", "9");
  w.Here(jones);
  w.Here(smith);
  w.There("/book/j.vcf", "\"j\"", jones);
  w.There(kHref, "\"e1\"", smith);
  for (const auto& [href, local] : {std::pair{std::string("/book/j.vcf"), 0}, {std::string(kHref), 1}}) {
    const LocalRecord& l = w.locals[static_cast<std::size_t>(local)];
    w.state.cards.push_back({href, w.server.etags[href], href, l.hash, l.ordinal, '1', FieldSignature(*l.record)});
  }
  return w;
}

std::vector<Act> KindsOf(const SyncPlan& plan) {
  std::vector<Act> out;
  for (const SyncAction& a : plan.actions) out.push_back(a.kind);
  return out;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class PlanTable : public ::testing::TestWithParam<Row> {};

TEST_P(PlanTable, PlansTheRowsActionsAndLeavesOneLinePerContact) {
  const Row& row = GetParam();
  World w = Synced();
  const Record changedHere = Person("Smith", row.here ? row.here : "");
  if (!row.here) w.locals.pop_back();
  else if (std::strcmp(row.here, "1") != 0) w.locals[1] = LocalOf(2, '1', &changedHere);
  if (!row.there) {
    w.server.etags.erase(kHref);
    w.server.cards.erase(kHref);
  } else if (std::strcmp(row.there, "1") != 0) {
    w.There(kHref, "\"e2\"", Person("Smith", row.there));
  }
  const SyncPlan plan = w.Plan();
  EXPECT_TRUE(plan.fetch.empty());
  EXPECT_THAT(KindsOf(plan), ElementsAreArray(row.actions));
  if (!plan.HasServerActions()) {  // the plan that is written
    EXPECT_EQ(plan.cards.size(), row.lines);
    std::set<std::string> hrefs;
    for (const PlannedCard& c : plan.cards) EXPECT_TRUE(hrefs.insert(c.card.href).second) << c.card.href;
  }
  for (const SyncAction& a : plan.actions) {
    if (a.kind == Act::Send || a.kind == Act::DeleteThere) EXPECT_EQ(a.ifMatch, "\"e1\"");
    if (a.kind == Act::Send) EXPECT_NE(a.text.find(":2\r\n"), std::string::npos) << a.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sync, PlanTable,
    ::testing::Values(Row{"nothing changed", "1", "1", {}, 2},
                      Row{"changed there", "1", "3", {Act::Take}, 2},
                      Row{"deleted there", "1", nullptr, {Act::DeleteHere}, 1},
                      Row{"changed here", "2", "1", {Act::Send}, 0},
                      Row{"changed on both sides", "2", "3", {Act::SendCopy}, 0},
                      Row{"changed alike on both sides", "3", "3", {}, 2},
                      Row{"changed here, deleted there", "2", nullptr, {Act::SendNew}, 0},
                      Row{"deleted here", nullptr, "1", {Act::DeleteThere}, 0},
                      Row{"deleted here, changed there", nullptr, "3", {Act::AddHere}, 2},
                      Row{"deleted on both sides", nullptr, nullptr, {}, 1}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(PlanSync, ANewRecordIsSentAndANewCardAddedUnlessTheyAreEqual) {
  World w = Synced();
  const Record brown = Person("Brown", "4"), green = Person("Green", "5"), same = Person("Dean", "6");
  w.Here(brown);
  w.Here(same);
  w.There("/book/g.vcf", "\"g\"", green);
  w.There("/book/d.vcf", "\"d\"", same);
  const SyncPlan plan = w.Plan();
  EXPECT_THAT(KindsOf(plan), ElementsAreArray({Act::SendNew, Act::AddHere}));
  EXPECT_EQ(plan.actions[0].local, 2u);
  EXPECT_EQ(plan.actions[1].record.fields[0], "Green");
  // Dean is paired with the equal card: no action, a line at its record.
  const auto dean = std::find_if(plan.cards.begin(), plan.cards.end(),
                                 [](const PlannedCard& c) { return c.card.href == "/book/d.vcf"; });
  ASSERT_NE(dean, plan.cards.end());
  EXPECT_EQ(dean->local, 3u);
}

// A card that changed there is fetched before anything is decided.
TEST(PlanSync, AsksForTheCardsItNeedsFirst) {
  World w = Synced();
  w.server.etags[kHref] = "\"e2\"";  // listed at a new ETag, not fetched
  w.server.etags["/book/new.vcf"] = "\"n\"";
  const SyncPlan plan = w.Plan();
  EXPECT_THAT(plan.fetch, ::testing::UnorderedElementsAre(kHref, "/book/new.vcf"));
  EXPECT_TRUE(plan.actions.empty());
}

// Once the conflict copy is on the server, the plan takes the server's version into the record
// and adds the copy here: both versions kept, one line each.
TEST(PlanSync, AConflictCopyOnTheServerIsAddedHereWithTheServersVersionTaken) {
  World w = Synced();
  const Record ours = Person("Smith", "2");
  w.locals[1] = LocalOf(2, '1', &ours);
  w.There(kHref, "\"e2\"", Person("Smith", "3"));
  const SyncPlan first = w.Plan();
  ASSERT_THAT(KindsOf(first), ElementsAreArray({Act::SendCopy}));
  const SyncAction& copy = first.actions[0];
  w.server.etags[copy.href] = "\"c\"";
  w.server.cards[copy.href] = CardOf("\"c\"", copy.text);
  const SyncPlan second = w.Plan();
  EXPECT_THAT(KindsOf(second), ElementsAreArray({Act::AddHere, Act::Take}));
  EXPECT_EQ(second.report.conflicts.size(), 1u);
  EXPECT_TRUE(second.actions[0].record.notes.starts_with("Conflict copy (2024-05-01 12:00)"));
  EXPECT_EQ(second.actions[1].record.fields, Person("Smith", "3").fields);
  EXPECT_EQ(second.cards.size(), 3u);
  // The same copy in any run: its name comes from the card and our record.
  EXPECT_EQ(w.Plan().actions.size(), 2u);
}

// While the server may not be asked, a change that needs it keeps the line of the last sync:
// the next sync still sees the change here.
TEST(PlanSync, DeferredTheChangeHereKeepsTheLastSyncsLine) {
  World w = Synced();
  const Record ours = Person("Smith", "2");
  w.locals[1] = LocalOf(2, '1', &ours);
  const SyncPlan plan = w.Plan(true);
  EXPECT_TRUE(plan.actions.empty());
  ASSERT_EQ(plan.cards.size(), 2u);
  EXPECT_EQ(plan.cards[1].card.etag, "\"e1\"");
  EXPECT_EQ(plan.cards[1].card.hash, w.state.cards[1].hash);
  EXPECT_EQ(plan.cards[1].local, 1u);
  ASSERT_EQ(plan.report.refused.size(), 1u);
  EXPECT_EQ(plan.report.refused[0].name, "Smith");
}

// A state line without an ETag (a server whose PUT answered none) is compared by what the card
// holds: the same contact is no change there, another one is.
TEST(PlanSync, ALineWithoutAnEtagIsComparedByContent) {
  World w = Synced();
  w.state.cards[1].etag.clear();
  w.There(kHref, "\"e7\"", Person("Smith", "1"));
  EXPECT_TRUE(w.Plan().actions.empty());
  const Record ours = Person("Smith", "2");
  w.locals[1] = LocalOf(2, '1', &ours);
  EXPECT_THAT(KindsOf(w.Plan()), ElementsAreArray({Act::Send}));
  const Record smith = Person("Smith", "1");
  w.locals[1] = LocalOf(2, '1', &smith);
  w.There(kHref, "\"e8\"", Person("Smith", "3"));
  EXPECT_THAT(KindsOf(w.Plan()), ElementsAreArray({Act::Take}));
}

TEST(PlanSync, RefusesToEmptyASideUnlessForced) {
  World w = Synced();
  w.locals.clear();
  EXPECT_THROW(w.Plan(), WouldEmpty);
  const SyncPlan forced = PlanSync({w.state, w.locals, w.server, true, false, {}});
  EXPECT_THAT(KindsOf(forced), ElementsAreArray({Act::DeleteThere, Act::DeleteThere}));
}

}  // namespace
}  // namespace tolvane
