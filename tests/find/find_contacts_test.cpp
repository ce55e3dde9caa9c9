// Find: which records a query finds, which field it names, the ordinals against the label
// table of the load, the cap, the file read once through the seam, and a file changed since
// the load; and that a record matches for the command line just when Find finds it.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "contacts/index_mismatch.h"
#include "contacts/record_reader.h"
#include "find/find_contacts.h"
#include "find/find_pattern.h"
#include "index/icu_order.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

// Person fields by number: 0 last name, 1 first name, 2..4 nick names, 12 phone, 18 web site;
// 19 is the notes. Company: 0 name, 1 address, 3 city; 12 the notes. Site: 0 name, 1
// address; 2 the notes.
Record Maren() {
  Record r = MakeRecord(RecordKind::Person, {"Lindqvist", "Maren", "Mare"},
                        "Met at the fair\r\nLikes tea");
  r.fields[12] = "+44 23 9200 0147";
  return r;
}
Record Muller() { return MakeRecord(RecordKind::Person, {"M\xFCller", "\xC9mile"}); }
Record Brightwell() {
  return MakeRecord(RecordKind::Company,
                    {"Brightwell Instruments", "200 Foundry Road", "Unit 7", "Sheffield"},
                    "Calibration every spring");
}
Record Manuals() {
  return Record{RecordKind::Site, {"Manuals", "https://docs.example.org/"}, "User manuals"};
}
Record Aesir() { return MakeRecord(RecordKind::Person, {"\xC6sir", "Odd"}); }

// Records 1 to 6; record 5 is of no known kind, so it has no fields but is counted.
const std::string kFile = RecordBytes(Maren()) + RecordBytes(Muller()) + RecordBytes(Brightwell()) +
                          RecordBytes(Manuals()) + Lines({"!\xFF" "9", "hidden text"}) +
                          RecordBytes(Aesir());

struct Hit {
  std::size_t k;
  std::string label;  // the label table's entry k
  std::size_t field;
  std::string value;
  bool operator==(const Hit&) const = default;
};
void PrintTo(const Hit& h, std::ostream* os) {
  *os << "{" << h.k << ", " << h.label << ", " << h.field << ", " << h.value << "}";
}

// info.dat with `bytes`, loaded as the program loads it at start-up, and read for Find.
struct Searched {
  explicit Searched(const std::string& bytes) {
    dir.Write("info.dat", bytes);
    LoadIndex(files, index);
  }
  std::vector<Hit> Hits(std::string_view query, std::size_t cap = kFindCap) {
    const ContactText text(files);
    result = FindContacts(text, query, cap);
    std::vector<Hit> hits;
    for (const FindHit& h : result.hits)
      hits.push_back({h.k, std::string(index.table().Label(h.k)), h.field, h.value});
    return hits;
  }
  TempDir dir;
  ContactFiles files{dir.path()};
  ContactIndex index;
  FindResult result;
};

struct QueryCase {
  const char* name;
  std::string query;
  std::vector<Hit> hits;
};

class FindQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(FindQuery, FindsTheRecordsAndTheFirstFieldThatHoldsTheText) {
  Searched s(kFile);
  EXPECT_EQ(s.Hits(GetParam().query), GetParam().hits);
  EXPECT_FALSE(s.result.more);
}

// The command line's query matches a record as Find does: the records of the file, read by
// the one reader, that RecordMatches takes are the ones Find finds.
TEST_P(FindQuery, ARecordMatchesJustWhenFindFindsIt) {
  std::vector<std::size_t> found, matched;
  for (const Hit& hit : GetParam().hits) found.push_back(hit.k);
  const FindPattern pattern(GetParam().query);
  ForEachRecordSpan(kFile, [&](const RecordSpan& span) {
    Record record;
    if (ToRecord(kFile, span, record) && RecordMatches(record, pattern)) matched.push_back(span.ordinal);
  });
  EXPECT_EQ(matched, found);
}

const Hit kMarenPhone{1, "Lindqvist, Maren  (Mare)", 12, "+44 23 9200 0147"};
const Hit kMullerLast{2, "M\xFCller, \xC9mile", 0, "M\xFCller"};
const Hit kAesirLast{6, "\xC6sir, Odd", 0, "\xC6sir"};

INSTANTIATE_TEST_SUITE_P(
    , FindQuery,
    ::testing::Values(
        QueryCase{"Case", "LINDQVIST", {{1, "Lindqvist, Maren  (Mare)", 0, "Lindqvist"}}},
        QueryCase{"AccentlessFindsAccented", "muller", {kMullerLast}},
        QueryCase{"AccentedFindsAccented", "M\xDCLLER", {kMullerLast}},
        QueryCase{"AccentedFirstLetter", "emile", {{2, "M\xFCller, \xC9mile", 1, "\xC9mile"}}},
        QueryCase{"InTheMiddleOfAField", "9200", {kMarenPhone}},
        QueryCase{"AFieldInTheMiddleOfACompany", "sheffield",
                  {{3, "Brightwell Instruments", 3, "Sheffield"}}},
        QueryCase{"WithASpace", "foundry road", {{3, "Brightwell Instruments", 1, "200 Foundry Road"}}},
        QueryCase{"TheNotesLineThatMatched", "likes", {{1, "Lindqvist, Maren  (Mare)", 19, "Likes tea"}}},
        QueryCase{"TheNotesOfASite", "user man", {{4, "Manuals", 2, "User manuals"}}},
        QueryCase{"EveryRecordOnceInFileOrder", "m",
                  {{1, "Lindqvist, Maren  (Mare)", 1, "Maren"}, {2, "M\xFCller, \xC9mile", 0, "M\xFCller"},
                   {3, "Brightwell Instruments", 0, "Brightwell Instruments"},
                   {4, "Manuals", 0, "Manuals"}}},
        // "Æ" weighs as "a" then "e": a match may begin in the middle of a letter.
        QueryCase{"AnExpandedLetter", "aesir", {kAesirLast}},
        QueryCase{"FromTheMiddleOfAnExpandedLetter", "esir", {kAesirLast}},
        QueryCase{"NoMatch", "zebra", {}},
        QueryCase{"ARecordOfNoKnownKindHasNoFields", "hidden", {}},
        QueryCase{"NotTheMarkerLines", "!", {}},
        // Line ends weigh nothing, yet a match never runs from one line on to the next.
        QueryCase{"NotAcrossTwoNotesLines", "fairlikes", {}},
        QueryCase{"NotAcrossTwoFields", "lindqvistmaren", {}},
        QueryCase{"NotAcrossTwoRecords", "teamuller", {}},
        QueryCase{"TheEmptyQuery", "", {}},
        QueryCase{"AQueryThatFoldsToNothing", "\x01\x02", {}}),
    ByName());

TEST(FindContacts, LinesEndedByCrAloneAndAnLfAloneInsideALine) {
  // The file's line ends are CR, with an LF after it belonging to them; an LF alone is a
  // character of its line, across which no match runs either.
  Searched s("!\xFF" "3\rManuals\rdocs\nindex\rnotes here\r");
  EXPECT_EQ(s.Hits("docs"), (std::vector<Hit>{{1, "Manuals", 1, "docs\nindex"}}));
  EXPECT_EQ(s.Hits("here"), (std::vector<Hit>{{1, "Manuals", 2, "notes here"}}));
  EXPECT_EQ(s.Hits("docsindex"), std::vector<Hit>{});
  const Record site{RecordKind::Site, {"Manuals", "docs\nindex"}, "notes here"};
  EXPECT_TRUE(RecordMatches(site, FindPattern("docs")));
  EXPECT_FALSE(RecordMatches(site, FindPattern("docsindex")));
}

TEST(FindContacts, ACharacterThatWeighsNothingIsPassedOver) {
  Searched s(RecordBytes(Record{RecordKind::Site, {"Man\x01uals", "x"}, ""}));
  EXPECT_EQ(s.Hits("manuals"), (std::vector<Hit>{{1, "Man\x01uals", 0, "Man\x01uals"}}));
  EXPECT_EQ(s.Hits("n\x01u"), (std::vector<Hit>{{1, "Man\x01uals", 0, "Man\x01uals"}}));
}

TEST(FindContacts, NothingAfterTheEndOfFileMarkIsSearched) {
  Searched s(RecordBytes(Maren()) + "\x1A" + RecordBytes(Muller()));
  ASSERT_EQ(s.index.LabelCount(), 1u);
  EXPECT_EQ(s.Hits("muller"), std::vector<Hit>{});
  EXPECT_EQ(s.Hits("maren").size(), 1u);
}

TEST(FindContacts, LinesBeforeTheFirstMarkerLineBelongToNoRecord) {
  Searched s(Lines({"Muller stray line"}) + RecordBytes(Muller()));
  EXPECT_EQ(s.Hits("muller"), (std::vector<Hit>{{1, kMullerLast.label, 0, kMullerLast.value}}));
}

// Many small records, so that the file is read by several threads and searched in many parts:
// record k is named "Person k", and those of `needles` also "Needle".
std::string ManyRecords(std::size_t n, const std::set<std::size_t>& needles = {}) {
  std::string bytes;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::string name = "Person " + std::to_string(k) + (needles.contains(k) ? " Needle" : "");
    bytes += RecordBytes(Record{RecordKind::Site, {name, "x"}, ""});
  }
  return bytes;
}

TEST(FindContacts, OrdinalsHoldAcrossThePartsOfALargeFile) {
  constexpr std::size_t n = 400000;  // over 10 MB
  const std::set<std::size_t> needles = {1, n / 3 + 7, n};
  Searched s(ManyRecords(n, needles));
  ASSERT_EQ(s.index.LabelCount(), n);
  std::vector<Hit> want;
  for (const std::size_t k : needles) {
    const std::string name = "Person " + std::to_string(k) + " Needle";
    want.push_back({k, name, 0, name});
  }
  EXPECT_EQ(s.Hits("needle"), want);
}

TEST(FindContacts, TheCapKeepsTheFirstRecordsInFileOrderAndSaysThatMoreMatch) {
  Searched s(ManyRecords(30000));  // many parts, every record matching
  const std::vector<Hit> hits = s.Hits("person");
  ASSERT_EQ(hits.size(), kFindCap);
  EXPECT_TRUE(s.result.more);
  for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i].k, i + 1);

  EXPECT_EQ(s.Hits("person 2999", 11).size(), 11u);  // 2999 and 29990 to 29999
  EXPECT_FALSE(s.result.more);
  EXPECT_EQ(s.Hits("person 2999", 10).size(), 10u);
  EXPECT_TRUE(s.result.more);
}

TEST(FindContacts, ASearchCalledOffGivesNoHits) {
  Searched s(kFile);
  const ContactText text(s.files);
  const std::atomic<bool> stop{true};
  const FindResult result = FindContacts(text, "m", kFindCap, &stop);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.hits.empty());
}

TEST(FindContacts, AFileChangedSinceTheLoadIsNotSearched) {
  Searched s(kFile);
  s.dir.Write("info.dat", kFile + RecordBytes(Muller()));
  EXPECT_THROW(ContactText{s.files}, IndexMismatch);
}

TEST(FindContacts, EveryFailedCallButCloseIsAFileErrorAndNothingIsLeftOpen) {
  Searched s(kFile);
  const FaultRun clean = RunFailingCall(0, 0, [&] { ContactText text(s.files); });
  ASSERT_FALSE(clean.threw);
  ASSERT_GT(clean.calls, 0);
  for (long n = 1; n <= clean.calls; ++n) {
    const FaultRun run = RunFailingCall(n, EIO, [&] { ContactText text(s.files); });
    // A read-only handle that fails to close has still read everything.
    const bool close = run.failedCall == "Close";
    EXPECT_EQ(run.threw, !close) << "call " << n << ": " << run.failedCall;
    if (!close) {
      EXPECT_EQ(run.code, -EIO) << run.failedCall;
    }
    EXPECT_TRUE(run.openFds.empty()) << run.failedCall;
  }
}

// The Find window shows the hits as the list orders their labels, in the user's language.
TEST(FindContacts, HitsSortAsTheListOfTheLocale) {
  LabelTable labels;  // records 1 to 6
  for (const char* label : {"\xD6" "berg", "Zorn", "Abel", "Band 10", "Band 9", "Abel"}) labels.Append(label);
  auto sorted = [&](const char* locale) {
    const ScopedCollation order(locale);
    std::vector<FindHit> hits;
    for (std::size_t k = 6; k >= 1; --k) hits.push_back({k, RecordKind::Person, 0, ""});
    SortInListOrder(hits, labels);
    std::vector<std::size_t> ordinals;
    for (const FindHit& hit : hits) ordinals.push_back(hit.k);
    return ordinals;
  };
  EXPECT_EQ(sorted("sv_SE.UTF-8"), (std::vector<std::size_t>{3, 6, 5, 4, 2, 1}));  // Ö after Z, 9 before 10
  EXPECT_EQ(sorted("C"), (std::vector<std::size_t>{3, 6, 4, 5, 1, 2}));
}

}  // namespace
}  // namespace tolvane
