#include "index/collation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "index/collation_from_icu.h"
#include "index/collation_table.h"
#include "index/icu_order.h"

namespace tolvane {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Names in the order people read them (Windows-1252 bytes); each sorts after the one before.
const char* const kOrdered[] = {
    "",
    " Zed",                   // a space before everything else
    "42",                     // digits before letters
    "acme",                   // lower case first, then upper
    "Acme",
    "ACME",
    "Acme Corp",
    "Adams",
    "ae",
    "\xE6",                   // ae ligature: "ae" with a difference of accent
    "\xC6",
    "Aebi",
    "Emil",
    "\xC9mile",               // E acute: between Emil and Emma
    "Emma",
    "Muller",
    "M\xFCller",              // u diaeresis right after Muller
    "M\xDCller",
    "Mullers",
    "oeuvre",
    "\x9C" "uvre",            // oe ligature
    "\x8C" "uvre",
    "Oslo",
    "Ostergaard",
    "\xD8stergaard",          // O stroke among the O's
    "Otto",
    "Strasse",
    "Stra\xDF" "e",           // sharp s: "ss"
    "Strassen",
    "tm",
    "\x99",                   // trade mark sign: "tm"
    "Zoe",
};

TEST(Collation, NamesSortAsPeopleReadThem) {
  constexpr std::size_t n = std::size(kOrdered);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(std::string(kOrdered[i]) + " vs " + kOrdered[j]);
      EXPECT_EQ(Sign(CompareCollated(kOrdered[i], kOrdered[j])), i < j ? -1 : i > j ? 1 : 0);
    }
}

struct Equal {
  const char* a;
  const char* b;
  int levels;  // how many levels they are equal on: 1 letters, 2 accents, 3 case
};

const Equal kEqual[] = {
    {"", "\x01\x1F\x7F", 3},           // control characters weigh nothing
    {"ab", "a\xAD" "b", 3},            // nor does the soft hyphen
    {"ab", "a\x81\x8D\x8F\x90\x9D" "b", 3},  // nor the bytes the code page leaves undefined
    {"acme", "ACME", 2},
    {"\xE9mile", "\xC9MILE", 2},
    {"emile", "\xC9mile", 1},
    {"ae", "\xC6", 1},
    {"ss", "\xDF", 1},
    {"oe", "\x8C", 1},
    {"TM", "\x99", 2},               // trade mark sign: TM of another kind
    {"col\xB7l", "coll", 1},          // "l" and middle dot: the dot is an accent of the l
    {"Muller", "M\xFCller", 1},
};

TEST(Collation, TextsEqualOnTheFirstLevelsOnly) {
  for (const Equal& e : kEqual) {
    SCOPED_TRACE(std::string(e.a) + " vs " + e.b);
    EXPECT_EQ(ComparePrimary(e.a, e.b), 0);
    EXPECT_EQ(CompareNoCase(e.a, e.b) == 0, e.levels >= 2);
    EXPECT_EQ(CompareCollated(e.a, e.b) == 0, e.levels >= 3);
    EXPECT_TRUE(StartsWithPrimary(e.a, e.b));
  }
  EXPECT_NE(ComparePrimary("co\xB7l", "col"), 0);  // after another letter the dot is punctuation
}

TEST(Collation, PrimaryWeightsAreTheLettersWithoutCaseOrAccent) {
  std::string a, b;
  AppendPrimary("\xC6sop Stra\xDF" "e", a);
  AppendPrimary("aesop strasse", b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.find('\0'), std::string::npos);
  EXPECT_EQ(PrimaryOf('A').count, 1);
  EXPECT_EQ(PrimaryOf('A').weight[0], PrimaryOf(0xC0).weight[0]);  // A grave
  EXPECT_EQ(PrimaryOf(0xE9).weight[0], PrimaryOf('e').weight[0]);
  EXPECT_EQ(PrimaryOf(0xDF).count, 2);
  EXPECT_EQ(PrimaryOf(0x01).count, 0);
  EXPECT_LT(PrimaryOf('a').weight[0], PrimaryOf('b').weight[0]);
}

// Random names, mostly of letters, with accents, case pairs, spaces, punctuation, digits, the
// characters that weigh nothing and "l·"; the second of a pair is often the first changed a
// little, so that comparisons reach the second and third levels.
class Names {
 public:
  std::string Next() {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 9)(random_);
    for (int i = 0; i < length; ++i) text += Character();
    return text;
  }
  std::string Near(std::string text) {
    const int changes = std::uniform_int_distribution<int>(0, 2)(random_);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random_);
      if (at < text.size() && Chance(2)) text[at] = Variant(text[at]);
      else text.insert(at, 1, Chance(2) ? '\x01' : Character());
    }
    return text;
  }

 private:
  // Another form of the same letter, where there is one; another character where not.
  char Variant(char c) {
    static const char* const kForms[] = {"aA\xE0\xC0\xE5\xE6", "eE\xE9\xC9\xE8\xEA", "uU\xFC\xDC", "oO\xF6\xD6\xF8\xD8\x9C",
                                         "sS\x9A\x8A\xDF", "yY\xFF\x9F", "lL", "cC\xE7", " \xA0", "2\xB2"};
    for (const std::string forms : kForms)
      if (forms.find(c) != std::string::npos)
        return forms[std::uniform_int_distribution<std::size_t>(0, forms.size() - 1)(random_)];
    return Character();
  }
  bool Chance(int inverse) { return std::uniform_int_distribution<int>(0, inverse - 1)(random_) == 0; }
  char Character() {
    static const std::string kGroups[] = {
        "abcdelmnorsuz",                                     // letters, twice as likely
        "abcdelmnorsuz",
        "ABCDELMNORSUZ",
        "\xE0\xC0\xE9\xC9\xE8\xEA\xFC\xDC\xF6\xD6\xF8\xD8\xE6\xC6\xDF\x9C\x8C\x9A\x8A\xFF\x9F\xF1\xE5\xE7",
        " \xA0-'.,&/()\xB7_",                               // spaces and punctuation
        "0123\xB9\xB2\xBD\xBC",                             // digits and their forms
        "\x01\x09\x7F\xAD\x81\x99\xAA\xBA",                 // nothing, and letter-like signs
        std::string("lL\xB7\xB7", 4),                       // "l·" and its variants
        "\x80\x85\x89\x91\x92\x96\xA9\xAE\xB0\xB5\xD7\xF7",  // other signs
    };
    const std::string& group = kGroups[std::uniform_int_distribution<std::size_t>(0, std::size(kGroups) - 1)(random_)];
    return group[std::uniform_int_distribution<std::size_t>(0, group.size() - 1)(random_)];
  }
  std::mt19937 random_{20240611};
};

// Whether `text` holds one of the pairs of bytes the table weighs one by one, unlike ICU.
bool HoldsPairLeftOut(const std::string& text, const std::vector<std::string>& pairs) {
  for (const std::string& pair : pairs)
    if (text.find(pair) != std::string::npos) return true;
  return false;
}

// The root order of C and the orders of locales, whose list weighs digits as numbers while
// finding text weighs them one by one.
const char* const kLocales[] = {"C", "sv_SE.UTF-8", "da_DK.UTF-8", "nb_NO.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"};

TEST(Collation, AgreesWithIcuOnRandomNames) {
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const ScopedCollation order(locale);
    const std::string icuLocale = IcuLocaleOf(locale);
    const bool numbers = !icuLocale.empty();
    const auto tertiary = OpenIcuCollator(icuLocale, UCOL_TERTIARY, numbers);
    const auto secondary = OpenIcuCollator(icuLocale, UCOL_SECONDARY, false);
    const auto primary = OpenIcuCollator(icuLocale, UCOL_PRIMARY, false);
    const std::vector<std::string> leftOut = CollationFromIcu({.locale = icuLocale, .numbers = numbers}).pairsLeftOut;
    Names names;
    int reachedSecondLevel = 0, numbersCompared = 0;
    for (int i = 0; i < 40000; ++i) {
      const std::string a = names.Next(), b = i % 2 ? names.Near(a) : names.Next();
      if (HoldsPairLeftOut(a, leftOut) || HoldsPairLeftOut(b, leftOut)) continue;
      SCOPED_TRACE("[" + a + "] vs [" + b + "]");
      const int icu = Sign(IcuCompare(tertiary.get(), a, b));
      ASSERT_EQ(Sign(CompareCollated(a, b)), icu);
      ASSERT_EQ(Sign(CompareNoCase(a, b)), Sign(IcuCompare(secondary.get(), a, b)));
      ASSERT_EQ(Sign(ComparePrimary(a, b)), Sign(IcuCompare(primary.get(), a, b)));
      reachedSecondLevel += ComparePrimary(a, b) == 0 && a != b;
      numbersCompared += numbers && icu != Sign(IcuCompare(secondary.get(), a, b));

      // The start of the sort key orders as the whole comparison, or ties.
      std::uint8_t x[16] = {}, y[16] = {};
      CopySortKey(a, x, 16);
      CopySortKey(b, y, 16);
      const int key = Sign(std::memcmp(x, y, 16));
      if (key != 0) {
        ASSERT_EQ(key, icu);
      }
      std::string primaryOfB;
      AppendPrimary(b, primaryOfB);
      ASSERT_EQ(ComparePrimaryStart(a, primaryOfB) == 0, StartsWithPrimary(a, b));
      ASSERT_TRUE(StartsWithPrimary(a + b, a));
    }
    EXPECT_GT(reachedSecondLevel, 1000);  // the pairs do reach the other levels
    if (numbers) EXPECT_GT(numbersCompared, 100);  // and numbers that weigh otherwise than digits
  }
}

TEST(Collation, WholeSortKeyOrdersAsTheComparison) {
  for (const char* locale : kLocales) {
    SCOPED_TRACE(locale);
    const ScopedCollation order(locale);
    Names names;
    for (int i = 0; i < 5000; ++i) {
      const std::string a = names.Next(), b = names.Near(a);
      std::uint8_t x[64] = {}, y[64] = {};
      ASSERT_LT(CopySortKey(a, x, 64), 64u);  // room for the whole key
      CopySortKey(b, y, 64);
      EXPECT_EQ(Sign(std::memcmp(x, y, 64)), Sign(CompareCollated(a, b)))
          << "[" << a << "] vs [" << b << "]";
    }
  }
}

TEST(Collation, TableIsWhatIcuGivesNow) {
  // Compared as source text, so that a difference reads as the lines to change.
  EXPECT_EQ(CollationTableSource(kCollationTable), CollationTableSource(CollationFromIcu({.everyPair = true}).table))
      << "make_collation_table writes index/collation_table.cpp anew";
}

// At start only the locale's tailored strings and the root's pairs are tried, not every pair
// of bytes: they must give the same table.
TEST(Collation, PairsOfTheTailoringAreThoseOfEveryPair) {
  for (const char* locale : {"", "sv_SE", "da_DK", "nb_NO", "de_DE", "en_US"}) {
    SCOPED_TRACE(locale);
    const IcuCollation quick = CollationFromIcu({.locale = locale, .numbers = true});
    const IcuCollation every = CollationFromIcu({.locale = locale, .numbers = true, .everyPair = true});
    EXPECT_EQ(CollationTableSource(quick.table), CollationTableSource(every.table));
    EXPECT_EQ(quick.pairsLeftOut, every.pairsLeftOut);
  }
}

}  // namespace
}  // namespace tolvane
