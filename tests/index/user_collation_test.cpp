#include "index/user_collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/collation.h"
#include "index/contact_index.h"
#include "index/icu_order.h"

namespace tolvane {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(UserCollation, LocaleIsLcAllThenLcCollateThenLang) {
  EXPECT_EQ(CollationLocaleName("sv_SE.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"), "sv_SE.UTF-8");
  EXPECT_EQ(CollationLocaleName("", "de_DE.UTF-8", "en_US.UTF-8"), "de_DE.UTF-8");
  EXPECT_EQ(CollationLocaleName(nullptr, nullptr, "en_US.UTF-8"), "en_US.UTF-8");
  EXPECT_EQ(CollationLocaleName(nullptr, "", ""), "");
  EXPECT_EQ(CollationLocaleName(nullptr, nullptr, nullptr), "");
}

TEST(UserCollation, IcuLocaleLeavesOutTheEncodingAndModifier) {
  const std::pair<const char*, const char*> cases[] = {
      {"sv_SE.UTF-8", "sv_SE"}, {"da_DK", "da_DK"}, {"de_DE@euro", "de_DE"}, {"nb_NO.ISO-8859-1@x", "nb_NO"},
      {"C", ""},                {"POSIX", ""},      {"C.UTF-8", ""},         {"C.utf8", ""},
      {"", ""},
  };
  for (const auto& [locale, icu] : cases) EXPECT_EQ(IcuLocaleOf(locale), icu) << locale;
}

TEST(UserCollation, CAndPosixKeepTheRootTableAsItIs) {
  for (const char* locale : {"C", "POSIX", "C.UTF-8", ""}) {
    const ScopedCollation order("sv_SE.UTF-8");
    ASSERT_NE(&ActiveCollation(), &kCollationTable);
    UseCollationOf(locale);
    EXPECT_EQ(&ActiveCollation(), &kCollationTable) << locale;
  }
}

struct LocaleOrder {
  const char* locale;
  std::vector<std::string> labels;  // Windows-1252, each after the one before
};

// "Wikip\xE9" "dia" is "Wikipédia"; \xC5 \xE5 Å å, \xC4 \xE4 Ä ä, \xD6 \xF6 Ö ö, \xD8 \xF8 Ø ø,
// \xC6 \xE6 Æ æ, \xDC \xFC Ü ü.
const LocaleOrder kOrders[] = {
    {"sv_SE.UTF-8",
     {"Abel", "Band 2", "Band 10", "Band 100", "M\xFCller", "Wikip\xE9" "dia 6", "Wikip\xE9" "dia 24", "Zorn",
      "\xC5" "berg", "\xE5ngstr\xF6m", "\xC4rlig", "\xC6sop", "\xD6" "berg", "\xD8rsted"}},
    {"da_DK.UTF-8",
     {"Abel", "Band 2", "Band 10", "Zorn", "\xC6" "bler", "\xE6" "bler", "\xC6r\xF8", "\xD8" "berg",
      "\xF8" "berg", "\xD8rsted", "\xC5" "berg", "\xE5" "berg"}},
    {"nb_NO.UTF-8",
     {"Abel", "Zorn", "\xE6" "bler", "\xC6" "bler", "\xD8" "berg", "\xC5" "berg"}},
    {"de_DE.UTF-8",
     {"Abel", "\xC4rger", "Arm", "Band 2", "Band 10", "Muller", "M\xFCller", "Mullers", "Ofen", "\xD6l", "Otto",
      "Wikip\xE9" "dia 6", "Wikip\xE9" "dia 24", "Zorn"}},
    {"en_US.UTF-8",
     {"Abel", "\xC5" "berg", "Adam", "\xC6sop", "Band 2", "Band 10", "\xD8" "berg", "Wikip\xE9" "dia 6",
      "Wikip\xE9" "dia 24", "Zorn"}},
    {"C",  // the root order, digits one by one
     {"Abel", "\xC5" "berg", "Adam", "\xC6sop", "Band 10", "Band 2", "\xD8" "berg", "Wikip\xE9" "dia 24",
      "Wikip\xE9" "dia 6", "Zorn"}},
};

TEST(UserCollation, EachLocaleSortsAsItsLanguageAndAsIcuDoes) {
  for (const LocaleOrder& o : kOrders) {
    SCOPED_TRACE(o.locale);
    const ScopedCollation order(o.locale);
    const std::string icuLocale = IcuLocaleOf(o.locale);
    const auto icu = OpenIcuCollator(icuLocale, UCOL_TERTIARY, !icuLocale.empty());
    for (std::size_t i = 0; i < o.labels.size(); ++i)
      for (std::size_t j = 0; j < o.labels.size(); ++j) {
        SCOPED_TRACE(o.labels[i] + " vs " + o.labels[j]);
        const int expected = i < j ? -1 : i > j ? 1 : 0;
        EXPECT_EQ(Sign(CompareCollated(o.labels[i], o.labels[j])), expected);
        EXPECT_EQ(Sign(IcuCompare(icu.get(), o.labels[i], o.labels[j])), expected);
      }
    // The list, sorted at once as at start and one by one as when entries are added.
    std::vector<std::string> reversed(o.labels.rbegin(), o.labels.rend());
    ContactIndex loaded, added;
    loaded.BeginLoad();
    for (const std::string& label : reversed) loaded.Loaded(label);
    loaded.EndLoad();
    for (const std::string& label : reversed) added.Added(label);
    for (const ContactIndex* index : {&loaded, &added}) {
      std::vector<std::string> list;
      for (std::size_t pos = 0; pos < index->list().Count(); ++pos) list.emplace_back(index->list().Text(pos));
      EXPECT_EQ(list, o.labels);
    }
  }
}

TEST(UserCollation, NumbersWeighByTheirValueLeadingZerosLeftOut) {
  const ScopedCollation order("en_US.UTF-8");
  EXPECT_LT(CompareCollated("Room 9", "Room 10"), 0);
  EXPECT_LT(CompareCollated("Room 99", "Room 100"), 0);
  EXPECT_EQ(CompareCollated("Room 007", "Room 7"), 0);  // the list then orders them by their bytes
  EXPECT_EQ(CompareCollated("0", "000"), 0);
  EXPECT_LT(CompareCollated("1.5", "1.10"), 0);  // two numbers each: 5 before 10
  EXPECT_LT(CompareCollated("9 Zorn", "10 Abel"), 0);
  EXPECT_GT(CompareCollated("x10", "x9b"), 0);
  EXPECT_GT(CompareCollated("Band 10", "Band 1a"), 0);  // the digits both start with are one number
  // A number of more digits than one weight counts, and of more than one number holds.
  const std::string thirty(30, '9'), longer = "1" + std::string(30, '0'), longest(300, '7');
  EXPECT_LT(CompareCollated(thirty, longer), 0);
  EXPECT_LT(CompareCollated(longer, longest), 0);
  EXPECT_LT(CompareCollated(longest, longest + "7"), 0);
  // Finding text weighs digits one by one, as the user typed them.
  EXPECT_NE(CompareNoCase("Room 007", "Room 7"), 0);
  EXPECT_TRUE(StartsWithPrimary("Room 24", "Room 2"));
}

// Type-ahead selects the first entry that starts with what was typed.
TEST(UserCollation, TypeAheadFindsLettersOfTheLocale) {
  const std::vector<std::string> labels = {"Abel", "\xC5" "berg", "Zorn", "\xD6" "berg", "\xC5ngstr\xF6m",
                                           "Band 3", "Band 20", "Band 100", "Band 200"};
  struct Case {
    const char* locale;
    const char* typed;
    const char* selected;  // nullptr: none
  };
  const Case cases[] = {
      {"sv_SE.UTF-8", "\xE5", "\xC5" "berg"},    {"sv_SE.UTF-8", "\xC5NG", "\xC5ngstr\xF6m"},
      {"sv_SE.UTF-8", "a", "Abel"},              {"sv_SE.UTF-8", "\xF6", "\xD6" "berg"},
      {"sv_SE.UTF-8", "o", nullptr},             {"sv_SE.UTF-8", "Band 2", "Band 20"},
      {"sv_SE.UTF-8", "Band 1", "Band 100"},     {"sv_SE.UTF-8", "band ", "Band 3"},
      {"sv_SE.UTF-8", "Band 4", nullptr},        {"C", "\xE5", "Abel"},
      {"C", "Band 2", "Band 20"},                {"C", "o", "\xD6" "berg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ": " + c.typed);
    const ScopedCollation order(c.locale);
    ContactIndex index;
    index.BeginLoad();
    for (const std::string& label : labels) index.Loaded(label);
    index.EndLoad();
    const std::size_t pos = index.list().FirstWithPrefix(c.typed);
    if (!c.selected) {
      EXPECT_EQ(pos, index.list().Count());
    } else {
      ASSERT_LT(pos, index.list().Count());
      EXPECT_EQ(index.list().Text(pos), c.selected);
    }
  }
}

// What the table cannot hold: a pair of letters that weighs as one, as "aa" does in Danish.
TEST(UserCollation, PairsThatWeighAsOneLetterAreNamedAndWeighedApart) {
  const IcuCollation danish = CollationFromIcu({.locale = "da_DK", .numbers = true});
  for (const char* pair : {"aa", "Aa", "AA"})
    EXPECT_NE(std::find(danish.pairsLeftOut.begin(), danish.pairsLeftOut.end(), pair), danish.pairsLeftOut.end()) << pair;
  EXPECT_TRUE(CollationFromIcu({.locale = "sv_SE", .numbers = true}).pairsLeftOut.empty());
  const ScopedCollation order("da_DK.UTF-8");
  EXPECT_LT(CompareCollated("Aasen", "Abel"), 0);  // ICU: after Zorn, as "\xC5sen"
}

}  // namespace
}  // namespace tolvane
