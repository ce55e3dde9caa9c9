#include "index/collation_from_icu.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uversion.h>

#include <algorithm>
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

// The collation elements of `text`. ICU gives each as one 32-bit value (primary in the upper 16
// bits, then a secondary and a tertiary byte) or, when a weight is longer, two: the second,
// marked 0xC0 in its last byte, holds the rest of each. The tertiary level ignores the case
// bits (0xC0 of each tertiary byte).
Elements ElementsOf(const UCollator* collator, std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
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
      elements.push_back({{ce & 0xFFFF0000, (ce & 0xFF00) << 16, (ce & 0x3F) << 24}});
    }
  }
  return elements;
}

}  // namespace

char16_t UnicodeOfCp1252(unsigned char byte) {
  static const std::array<char16_t, 256> unicode = MakeUnicodeOfCp1252();
  return unicode[byte];
}

CollationTable CollationFromIcu() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, decltype(&ucol_close)> root(ucol_open("", &status), ucol_close);
  Check(status, "opening the root collator");
  ucol_setStrength(root.get(), UCOL_TERTIARY);

  std::array<Elements, 256> elements;
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t c = UnicodeOfCp1252(static_cast<unsigned char>(byte));
    elements[static_cast<std::size_t>(byte)] = ElementsOf(root.get(), std::u16string_view(&c, 1));
  }
  // Texts are weighed byte by byte, the byte before taken into account where two bytes weigh
  // otherwise together than apart: the first keeps its weights, the second's change.
  struct Pair {
    unsigned char previous, byte;
    Elements elements;
  };
  std::vector<Pair> pairs;
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      const char16_t text[2] = {UnicodeOfCp1252(static_cast<unsigned char>(x)),
                                UnicodeOfCp1252(static_cast<unsigned char>(y))};
      const Elements& first = elements[static_cast<std::size_t>(x)];
      const Elements& second = elements[static_cast<std::size_t>(y)];
      Elements both = ElementsOf(root.get(), std::u16string_view(text, 2));
      Elements apart = first;
      apart.insert(apart.end(), second.begin(), second.end());
      if (both == apart) continue;
      if (both.size() < first.size() || !std::equal(first.begin(), first.end(), both.begin()))
        throw std::runtime_error("a pair of bytes that changes the first byte's weights");
      both.erase(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(first.size()));
      pairs.push_back({static_cast<unsigned char>(x), static_cast<unsigned char>(y), both});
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

  CollationTable table{};
  for (std::size_t byte = 0; byte < 256; ++byte) table.bytes[byte] = ranked(elements[byte]);
  if (pairs.size() > table.contractions.size()) throw std::runtime_error("too many contractions");
  for (const Pair& pair : pairs) {
    table.contractions[table.contractionCount++] = {pair.previous, pair.byte, ranked(pair.elements)};
    table.bytes[pair.byte].contracting = true;
  }
  for (CollationWeights& w : table.bytes)
    w.simple = w.primary.count == 1 && w.secondary.count == 1 && w.tertiary.count == 1 && !w.contracting;
  return table;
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
    text += w.simple ? "true}" : "false}";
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
      "// weighs otherwise after some byte; whether it is one weight on each level and not that.\n"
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
  text += "    }},\n    " + std::to_string(table.contractionCount) + ",\n};\n\n}  // namespace tolvane\n";
  return text;
}

}  // namespace tolvane
