// The LDIF reader and writer, and the mapping of what it reads: however the input is cut into
// pieces, the reader finds the same entries on rising lines; a damaged entry names its line;
// every attribute it gives, written by LdifLine, reads back as itself; every entry's card is
// UTF-8 without line breaks, its contact a record of its kind's size that import can store or
// refuse with a reason, and its card written as LDIF again reads back as one entry.

#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"
#include "exchange/cp1252.h"
#include "exchange/import.h"
#include "exchange/ldif.h"
#include "exchange/ldif_mapping.h"
#include "exchange/vcard_mapping.h"
#include "fuzz/card_text.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

struct Read {
  LdifReader::Result result;
  LdifEntry entry;
  std::string problem;
};

std::string ShowReads(const std::vector<Read>& reads) {
  std::string s;
  for (const Read& r : reads) {
    s += std::to_string(static_cast<int>(r.result)) + "@" + std::to_string(r.entry.line) + " " + r.entry.dn + " " +
         r.problem + "\n";
    for (const LdifAttribute& a : r.entry.attributes)
      s += "  " + std::to_string(a.line) + " " + a.name + (a.url ? "<" : ":") + a.value + "\n";
  }
  return s;
}

std::vector<Read> ReadAll(std::string_view text, std::size_t piece) {
  LdifReader reader(MemorySource(text, piece));
  std::vector<Read> reads;
  Read r;
  while ((r.result = reader.Next(r.entry, r.problem)) != LdifReader::Result::End) {
    reads.push_back(r);
    r = Read{};
  }
  Require(reader.error() == 0, "memory cannot fail to read");
  return reads;
}

// Each attribute written by LdifLine after the dn (a URL reference as one) reads back as
// itself.
void WriteAttributesBack(const LdifEntry& entry) {
  std::string text = LdifLine("dn", entry.dn);
  for (const LdifAttribute& a : entry.attributes)
    text += a.url ? a.name + ":< file:///dev/null\n" : LdifLine(a.name, a.value);
  const std::vector<Read> back = ReadAll(text, 1 << 16);
  bool same = back.size() == 1 && back[0].result == LdifReader::Result::Entry && back[0].entry.dn == entry.dn &&
              back[0].entry.attributes.size() == entry.attributes.size();
  for (std::size_t i = 0; same && i < entry.attributes.size(); ++i) {
    const LdifAttribute& a = entry.attributes[i];
    const LdifAttribute& b = back[0].entry.attributes[i];
    same = a.name == b.name && a.url == b.url && a.value == b.value;
  }
  if (!same) Fail("an entry written by LdifLine reads back otherwise:\n" + text + "\n" + ShowReads(back));
}

void CheckCard(const LdifEntry& entry) {
  std::vector<std::string> leftOut;
  std::string problem;
  const std::optional<VCard> card = CardOfEntry(entry, false, leftOut, problem);
  if (!card) {
    Require(problem.starts_with("line "), "an entry that gives no card without its line");
    return;
  }
  for (const VProperty& p : card->properties) {
    CheckText(p.group, "a group");
    CheckText(p.name, "a property name");
    for (const VParam& param : p.params) CheckText(param.value, "a parameter value");
    if (!p.IsBinary()) CheckText(p.value, "the value of " + p.name);
  }
  const ForeignContact contact = ContactOfCard(*card);
  const Record& record = contact.record;
  Require(record.fields.size() == Kind(record.kind).fields.size(), "a record of the wrong size");
  for (const std::string& field : record.fields) Require(IsUtf8(field), "a field that is not UTF-8");
  Require(IsUtf8(record.notes), "notes that are not UTF-8");
  std::string why;
  if (!StorableContact(contact, why)) Require(!why.empty(), "a contact refused without a reason");

  const std::string again = EntryOfCard(*card);
  const std::vector<Read> back = ReadAll(again, 3);
  if (back.size() != 1 || back[0].result != LdifReader::Result::Entry)
    Fail("a card written as LDIF does not read back as one entry:\n" + again + "\n" + ShowReads(back));
}

void Exercise(std::string_view data) {
  const std::vector<Read> reads = ReadAll(data, 1 << 16);
  for (const std::size_t piece : {1, 3}) {
    if (ShowReads(ReadAll(data, piece)) != ShowReads(reads))
      Fail("cut into pieces of " + std::to_string(piece) + " the input reads otherwise");
  }
  std::size_t lastLine = 0;
  for (const Read& r : reads) {
    Require(r.entry.line > lastLine, "entries do not come on rising lines");
    lastLine = r.entry.line;
    if (r.result == LdifReader::Result::Damaged) {
      Require(r.problem.starts_with("line "), "a damaged entry's problem does not name its line");
      continue;
    }
    Require(r.problem.empty(), "an entry with a problem");
    WriteAttributesBack(r.entry);
    CheckCard(r.entry);
  }
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
