// The vCard reader and writer: however the input is cut into pieces, the reader finds the same
// cards; what it gives is UTF-8 without line breaks; and every card it gives, written as 3.0
// and as 4.0, is lines of at most 75 octets that read back as one card with the same
// properties (and the empty N and FN the writer adds when they are missing).

#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/cp1252.h"
#include "exchange/text_form.h"
#include "exchange/vcard.h"
#include "fuzz/card_text.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

std::string ShowProperty(const VProperty& p) {
  std::string s = p.group + "." + p.name;
  for (const VParam& param : p.params) s += "{" + param.name + "=" + param.value + "}";
  return s + ":" + p.value;
}

struct Read {
  VCardReader::Result result;
  VCard card;
  std::string problem;
};

std::string ShowReads(const std::vector<Read>& reads) {
  std::string s;
  for (const Read& r : reads) {
    s += std::to_string(static_cast<int>(r.result)) + "@" + std::to_string(r.card.line) + " v" + r.card.version + " " +
         r.problem + "\n";
    for (const VProperty& p : r.card.properties) s += "  " + ShowProperty(p) + "\n";
  }
  return s;
}

std::vector<Read> ReadAll(std::string_view text, std::size_t piece) {
  VCardReader reader(MemorySource(text, piece));
  std::vector<Read> reads;
  Read r;
  while ((r.result = reader.Next(r.card, r.problem)) != VCardReader::Result::End) reads.push_back(r);
  Require(reader.error() == 0, "memory cannot fail to read");
  return reads;
}

void CheckCard(const VCard& card) {
  for (const VProperty& p : card.properties) {
    CheckText(p.group, "a group");
    CheckText(p.name, "a name");
    if (p.name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) Fail("a name in lower case");
    for (const VParam& param : p.params) {
      CheckText(param.name, "a parameter name");
      CheckText(param.value, "a parameter value");
    }
    if (p.IsBinary()) {
      if (p.value.find_first_of(" \t\r\n") != std::string::npos) Fail("blanks in a binary value");
    } else {
      CheckText(p.value, "a value");
    }
  }
}

void WriteAndReadBack(const VCard& card, VCardVersion version) {
  const std::string text = WriteCard(card, version);
  for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
    end = text.find("\r\n", start);
    if (end == std::string::npos) Fail("the written card does not end with CR LF");
    if (end - start > 75) Fail("a written line over 75 octets: " + text.substr(start, end - start));
    if (text.substr(start, end - start).find_first_of("\r\n") != std::string::npos) Fail("a bare line end written");
  }
  std::vector<std::string> want;
  if (!card.Find("N")) want.push_back(".N:;;;;");
  if (!card.Find("FN")) want.push_back(".FN:");
  for (const VProperty& p : card.properties)
    if (p.name != "BEGIN" && p.name != "END") want.push_back(ShowProperty(p));
  const std::vector<Read> again = ReadAll(text, 1 << 16);
  if (again.size() != 1 || again[0].result != VCardReader::Result::Card)
    Fail("a written card does not read back as one card:\n" + text + "\n" + ShowReads(again));
  std::vector<std::string> got;
  for (const VProperty& p : again[0].card.properties) got.push_back(ShowProperty(p));
  if (got != want || again[0].card.version != (version == VCardVersion::V3 ? "3.0" : "4.0"))
    Fail("a written card reads back otherwise:\n" + text + "\n" + ShowReads(again));
}

// The input taken as UTF-16 or UTF-32: the same text however it is cut, UTF-8 but for the
// byte 0xFF where a unit is no character, at most half as long again as the input, and as
// cards the same as that text read in one piece.
void CheckTextForm(std::string_view data, std::size_t piece) {
  TextForm form = TextFormOf(data);
  if (!IsUnicode(form) || form == TextForm::Utf8)
    form = data.size() % 2 ? TextForm::Utf32BE : TextForm::Utf16LE;  // every form gets its turn
  const std::string text = Utf8Of(data, form);
  ByteSource source = Utf8Source(MemorySource(data, piece), form);
  std::string cut;
  char buffer[5];
  for (long n; (n = source(buffer, sizeof buffer)) > 0;) cut.append(buffer, static_cast<std::size_t>(n));
  if (cut != text) Fail("cut into pieces of " + std::to_string(piece) + " the UTF-16 or UTF-32 reads otherwise");
  if (text.size() > data.size() * 3 / 2 + 1) Fail("the UTF-8 of UTF-16 or UTF-32 is too long: " + Hex(data));
  for (std::size_t start = 0, end; start <= text.size(); start = end + 1) {
    end = std::min(text.find('\xFF', start), text.size());
    if (!IsUtf8(std::string_view(text).substr(start, end - start))) Fail("decoded text is not UTF-8: " + Hex(text));
  }
  if (ShowReads(ReadAll(text, 1 << 16)) != ShowReads(ReadAll(text, 3))) Fail("decoded cards read otherwise when cut");
}

void Exercise(std::string_view data) {
  for (const std::size_t piece : {1, 3}) CheckTextForm(data, piece);
  const std::vector<Read> reads = ReadAll(data, 1 << 16);
  for (const std::size_t piece : {1, 3}) {
    if (ShowReads(ReadAll(data, piece)) != ShowReads(reads))
      Fail("cut into pieces of " + std::to_string(piece) + " the input reads otherwise");
  }
  for (const Read& r : reads) {
    if (r.result == VCardReader::Result::Damaged) {
      Require(!r.problem.empty() && r.card.properties.empty(), "a damaged card without its problem, or with properties");
      continue;
    }
    Require(r.problem.empty(), "a card with a problem");
    CheckCard(r.card);
    WriteAndReadBack(r.card, VCardVersion::V3);
    WriteAndReadBack(r.card, VCardVersion::V4);
  }
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
