#include "index/collation_from_icu.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tolvane {
namespace {

void Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

std::array<char16_t, 256> MakeUnicodeOfCp1252() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> cp1252(ucnv_open("windows-1252", &status), ucnv_close);
  Check(status, "opening the windows-1252 converter");
  std::array<char16_t, 256> unicode{};
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    UChar out[4];
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cp1252.get(), out, 4, &in, 1, &status);
    const bool undefined = U_FAILURE(status) || n != 1 || out[0] == 0xFFFD || (out[0] == 0x1A && byte != 0x1A);
    unicode[static_cast<std::size_t>(byte)] = undefined ? static_cast<char16_t>(byte) : out[0];
  }
  return unicode;
}

struct Element {
  std::uint32_t level[3];  // primary, secondary, tertiary, left-aligned; 0 where it weighs nothing
  bool operator==(const Element&) const = default;
};
using Elements = std::vector<Element>;

using Collator = std::unique_ptr<UCollator, decltype(&ucol_close)>;

// The collation elements of `text`. ICU gives each as one 32-bit value (primary in the upper 16
// bits, then a secondary and a tertiary byte) or, when a weight is longer, two: the second,
// marked 0xC0 in its last byte, holds the rest of each. The case bits (0xC0 of the tertiary
// byte: lower, mixed, upper) count on the tertiary level only where the locale puts one case
// first, as the most of the tertiary weight; upper first turns their order round.
Elements ElementsOf(const UCollator* collator, std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UColAttributeValue caseFirst = ucol_getAttribute(collator, UCOL_CASE_FIRST, &status);
  Check(status, "reading the order of cases");
  std::unique_ptr<UCollationElements, decltype(&ucol_closeElements)> it(
      ucol_openElements(collator, text.data(), static_cast<int32_t>(text.size()), &status), ucol_closeElements);
  Check(status, "opening collation elements");
  Elements elements;
  for (int32_t order; (order = ucol_next(it.get(), &status)) != UCOL_NULLORDER;) {
    Check(status, "reading collation elements");
    const auto ce = static_cast<std::uint32_t>(order);
    if ((ce & 0xC0) == 0xC0) {
      if (elements.empty()) throw std::runtime_error("a continuation without an element");
      Element& e = elements.back();
      e.level[0] |= ce >> 16;
      e.level[1] |= ((ce >> 8) & 0xFF) << 16;
      e.level[2] |= (ce & 0x3F) << 16;
    } else if (ce != 0) {
      std::uint32_t tertiary = ce & 0x3F;
      if (tertiary && caseFirst == UCOL_LOWER_FIRST) tertiary = ce & 0xFF;
      if (tertiary && caseFirst == UCOL_UPPER_FIRST) tertiary = (ce & 0xFF) ^ 0xC0;
      elements.push_back({{ce & 0xFFFF0000, (ce & 0xFF00) << 16, tertiary << 24}});
    }
  }
  return elements;
}

std::u16string Utf16Of(std::initializer_list<unsigned char> bytes) {
  std::u16string text;
  for (const unsigned char byte : bytes) text += UnicodeOfCp1252(byte);
  return text;
}

// The pairs of bytes to try for weighing otherwise together than apart: every pair, or those
// of two characters among the strings the locale tailors and the pairs of the root order.
std::vector<std::pair<unsigned char, unsigned char>> PairsToTry(const UCollator* collator, bool everyPair) {
  std::vector<std::pair<unsigned char, unsigned char>> pairs;
  if (everyPair) {
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) pairs.emplace_back(x, y);
    return pairs;
  }
  for (std::size_t i = 0; i < kCollationTable.contractionCount; ++i)
    pairs.emplace_back(kCollationTable.contractions[i].previous, kCollationTable.contractions[i].byte);
  std::map<char16_t, unsigned char> byteOf;
  for (int byte = 255; byte >= 0; --byte) byteOf[UnicodeOfCp1252(static_cast<unsigned char>(byte))] = static_cast<unsigned char>(byte);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<USet, decltype(&uset_close)> tailored(ucol_getTailoredSet(collator, &status), uset_close);
  Check(status, "reading the tailored characters");
  for (int32_t i = 0, n = uset_getItemCount(tailored.get()); i < n; ++i) {
    UChar32 first, last;
    UChar text[2];
    status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(tailored.get(), i, &first, &last, text, 2, &status);
    if (U_FAILURE(status) || length != 2) continue;  // a range of characters, or a longer string
    const auto x = byteOf.find(text[0]), y = byteOf.find(text[1]);
    if (x != byteOf.end() && y != byteOf.end()) pairs.emplace_back(x->second, y->second);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

}  // namespace

char16_t UnicodeOfCp1252(unsigned char byte) {
  static const std::array<char16_t, 256> unicode = MakeUnicodeOfCp1252();
  return unicode[byte];
}

IcuCollation CollationFromIcu(const CollationSource& source) {
  UErrorCode status = U_ZERO_ERROR;
  Collator collator(ucol_open(source.locale.c_str(), &status), ucol_close);
  Check(status, "opening the collator");
  ucol_setStrength(collator.get(), UCOL_TERTIARY);

  std::array<Elements, 256> elements;
  for (int byte = 0; byte < 256; ++byte)
    elements[static_cast<std::size_t>(byte)] = ElementsOf(collator.get(), Utf16Of({static_cast<unsigned char>(byte)}));
  // Texts are weighed byte by byte, the byte before taken into account where two bytes weigh
  // otherwise together than apart: the first keeps its weights, the second's change.
  struct Pair {
    unsigned char previous, byte;
    Elements elements;
  };
  std::vector<Pair> pairs;
  IcuCollation result{};
  for (const auto& [x, y] : PairsToTry(collator.get(), source.everyPair)) {
    const Elements& first = elements[x];
    const Elements& second = elements[y];
    Elements both = ElementsOf(collator.get(), Utf16Of({x, y}));
    Elements apart = first;
    apart.insert(apart.end(), second.begin(), second.end());
    if (both == apart) continue;
    if (both.size() < first.size() || !std::equal(first.begin(), first.end(), both.begin()) ||
        pairs.size() == result.table.contractions.size()) {
      result.pairsLeftOut.push_back({static_cast<char>(x), static_cast<char>(y)});
      continue;
    }
    both.erase(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(first.size()));
    pairs.push_back({x, y, both});
  }

  // A number's first element: its primary's first byte is one that only numbers have.
  Element number{};
  if (source.numbers) {
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    Check(status, "weighing digits as numbers");
    const Elements zero = ElementsOf(collator.get(), u"0");
    if (zero.empty()) throw std::runtime_error("a number that weighs nothing");
    number = zero.front();
    number.level[0] &= 0xFF000000;
    for (const Elements& of : elements)
      for (const Element& e : of)
        if ((e.level[0] & 0xFF000000) == number.level[0]) throw std::runtime_error("a character weighed among numbers");
  }

  // Each level's distinct weights in order, ranked from 1.
  std::map<std::uint32_t, std::uint8_t> rank[3];
  auto collect = [&](const Elements& of) {
    for (const Element& e : of)
      for (int level = 0; level < 3; ++level)
        if (e.level[level]) rank[level][e.level[level]] = 0;
  };
  for (const Elements& of : elements) collect(of);
  for (const Pair& pair : pairs) collect(pair.elements);
  if (source.numbers) collect({number});
  for (auto& weights : rank) {
    if (weights.size() > 255) throw std::runtime_error("more than 255 weights on one level");
    std::uint8_t next = 1;
    for (auto& [weight, r] : weights) r = next++;
  }
  auto ranked = [&](const Elements& of) {
    CollationWeights weights{};
    PrimaryWeights* levels[3] = {&weights.primary, &weights.secondary, &weights.tertiary};
    for (const Element& e : of)
      for (int level = 0; level < 3; ++level) {
        if (!e.level[level]) continue;
        PrimaryWeights& w = *levels[level];
        if (w.count == 3) throw std::runtime_error("a character of more than three weights");
        w.weight[w.count++] = rank[level][e.level[level]];
      }
    return weights;
  };

  CollationTable& table = result.table;
  for (std::size_t byte = 0; byte < 256; ++byte) table.bytes[byte] = ranked(elements[byte]);
  for (const Pair& pair : pairs) {
    table.contractions[table.contractionCount++] = {pair.previous, pair.byte, ranked(pair.elements)};
    table.bytes[pair.byte].contracting = true;
  }
  if (source.numbers) {
    table.number = ranked({number});
    for (unsigned char digit = '0'; digit <= '9'; ++digit) {
      CollationWeights& w = table.bytes[digit];
      if (w.primary.count != 1 || w.contracting) throw std::runtime_error("a digit of more than one weight");
      w.digit = true;
    }
  }
  for (CollationWeights& w : table.bytes)
    w.simple = w.primary.count == 1 && w.secondary.count == 1 && w.tertiary.count == 1 && !w.contracting && !w.digit;
  return result;
}

std::string CollationTableSource(const CollationTable& table) {
  auto level = [](const PrimaryWeights& w) {
    char out[32];
    std::snprintf(out, sizeof out, "{%d, {%d, %d, %d}}", w.count, w.weight[0], w.weight[1], w.weight[2]);
    return std::string(out);
  };
  auto weights = [&](const CollationWeights& w) {
    std::string text = "{";
    for (const PrimaryWeights* of : {&w.primary, &w.secondary, &w.tertiary}) text += level(*of) + ", ";
    text += w.contracting ? "true, " : "false, ";
    text += w.simple ? "true, " : "false, ";
    text += w.digit ? "true}" : "false}";
    return text;
  };
  auto comment = [](unsigned byte) {
    const char16_t c = UnicodeOfCp1252(static_cast<unsigned char>(byte));
    char name[96] = "";
    UErrorCode status = U_ZERO_ERROR;
    u_charName(c, U_EXTENDED_CHAR_NAME, name, sizeof name, &status);
    char out[128];
    std::snprintf(out, sizeof out, "0x%02X U+%04X %s", byte, static_cast<unsigned>(c), name);
    return std::string(out);
  };
  std::string text =
      "// Made by make_collation_table from the root collation of ICU " U_ICU_VERSION ": do not edit.\n"
      "// Each byte's weights for its letters, accents and case: {count, {weight, ...}}; whether it\n"
      "// weighs otherwise after some byte; whether it is one weight on each level and none of the\n"
      "// others; whether it is a digit of a number. Last, the weights of a number, or none.\n"
      "#include \"index/collation_table.h\"\n\nnamespace tolvane {\n\n"
      "const CollationTable kCollationTable = {\n    {{\n";
  for (unsigned byte = 0; byte < 256; ++byte)
    text += "        " + weights(table.bytes[byte]) + ",  // " + comment(byte) + "\n";
  text += "    }},\n    {{\n";
  for (std::size_t i = 0; i < table.contractionCount; ++i) {
    const Contraction& c = table.contractions[i];
    char bytes[32];
    std::snprintf(bytes, sizeof bytes, "0x%02X, 0x%02X, ", c.previous, c.byte);
    text += "        {" + std::string(bytes) + weights(c.weights) + "},  // after " + comment(c.previous) + "\n";
  }
  text += "    }},\n    " + std::to_string(table.contractionCount) + ",\n    " + weights(table.number) +
          ",\n};\n\n}  // namespace tolvane\n";
  return text;
}

}  // namespace tolvane
