#include "exchange/import.h"
#include "exchange/import_summary.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>

#include "contacts/byte_scan.h"
#include "contacts/file_error.h"
#include "contacts/record_lines.h"
#include "contacts/record_walk.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "exchange/ascii_case.h"
#include "exchange/cp1252.h"
#include "exchange/csv_contacts.h"
#include "exchange/input_file.h"
#include "exchange/input_limits.h"
#include "exchange/key_set.h"
#include "exchange/ldif.h"
#include "exchange/ldif_mapping.h"
#include "exchange/notes_form.h"
#include "exchange/notes_names.h"
#include "exchange/ordered_pipeline.h"
#include "exchange/storable_text.h"
#include "exchange/text_form.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "text/error_messages.h"

namespace tolvane {
namespace {

enum class FileFormat { VCard, Ldif, Csv };

// By the name's ending, or by a first line that begins a card or an LDIF file; CSV otherwise.
FileFormat FormatOfFile(const std::string& path, InputFile& in, TextForm form) {
  if (EndsNoCase(path, ".csv")) return FileFormat::Csv;
  if (EndsNoCase(path, ".vcf") || EndsNoCase(path, ".vcard")) return FileFormat::VCard;
  if (EndsNoCase(path, ".ldif") || EndsNoCase(path, ".ldi")) return FileFormat::Ldif;
  std::string head = Utf8Of(in.Peek(kTextFormHead), form);
  if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
  head.erase(0, head.find_first_not_of(" \t\r\n"));
  if (StartsNoCase(head, "begin:vcard")) return FileFormat::VCard;
  if (StartsNoCase(head, "dn:") || StartsNoCase(head, "version: 1")) return FileFormat::Ldif;
  return FileFormat::Csv;
}

// A line break in a one-line field: the field keeps its first line, the notes the others.
void MoveLineBreaksToNotes(Record& r) {
  const auto names = Kind(r.kind).fields;
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    std::string& value = r.fields[i];
    const std::size_t cut = FindEither(value, '\r', '\n');
    if (cut == std::string::npos) continue;
    std::size_t pos = cut;
    for (std::size_t number = 2; pos < value.size(); ++number) {
      const std::size_t start = value.find_first_not_of("\r\n", pos);
      if (start == std::string::npos) break;
      const std::size_t end = std::min(FindEither(value, '\r', '\n', start), value.size());
      if (!r.notes.empty()) r.notes += "\r\n";
      r.notes += ContinuationLine(NotesNameOfField(r.kind, i), number,
                                  std::string_view(value).substr(start, end - start));
      pos = end;
    }
    value.resize(cut);
  }
}

// The record in the file's text, or the reason why it cannot be stored.
// `letters` tells whether any of its text needed Latin letters or could not be written in them.
std::optional<Record> Storable(Record r, bool transliterate, bool& transliterated, bool& letters, std::string& why) {
  MoveLineBreaksToNotes(r);
  DropMadeUid(r);
  transliterated = letters = false;
  std::vector<const std::string*> texts;  // those that are not plain text, in their order
  const auto convert = [&](std::string& text) {
    if (IsPlainText(text)) return true;  // most text: stored as it is
    texts.push_back(&text);
    StorableText t = ToStorableText(text, transliterate);
    letters = letters || t.transliterated || !t.bytes;
    if (!t.bytes) {
      if (why.empty()) why = "it holds \"" + t.offending + "\", which the contact file cannot hold";
      return false;
    }
    transliterated = transliterated || t.transliterated;
    text = std::move(*t.bytes);
    return true;
  };
  bool ok = true;
  for (std::string& value : r.fields) ok = convert(value) && ok;
  ok = convert(r.notes) && ok;
  if (!ok) return std::nullopt;
  if (const auto problem = CheckStorable(r)) {
    why = WhyUnstorable(problem->why);
    return std::nullopt;
  }
  // A control character would be a byte of the file that no window shows and no search finds;
  // NUL ends the text of the programs that read the file, and with it the records after it.
  for (const std::string* text : texts) {
    const std::size_t at = FindControl(*text);
    if (at == std::string::npos) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>((*text)[at]));
    why = std::string("it holds the control character ") + hex + ", which the contact file does not take";
    return std::nullopt;
  }
  return r;
}

// What makes two records the same contact: the label with an e-mail address or a telephone
// number, or a Site's label with its address; for a record with none of those, all of it.
std::vector<std::string> DuplicateKeys(const Record& r) {
  std::vector<std::string> keys;
  const std::string label = MakeLabel(r) + '\n';
  const auto names = Kind(r.kind).fields;
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    const std::string_view name = names[i];
    const bool identifying = name == "email1" || name == "phone1" || name == "phone2" ||
                             (r.kind == RecordKind::Site && name == "Address1");
    if (identifying && !r.fields[i].empty()) keys.push_back(label + r.fields[i]);
  }
  // Without either, only an exact copy is the same contact.
  if (keys.empty()) {
    std::string whole(1, Kind(r.kind).digit);
    for (const std::string& value : r.fields) whole += '\n' + value;
    keys.push_back(whole + '\n' + r.notes);
  }
  return keys;
}

// A contact to store: its bytes in the file (EncodeRecord), kept with the others of its part
// of the input, and, when duplicates are looked for, what that test and the report need of it.
struct Candidate {
  std::size_t offset, size;  // where they stand in its Harvest's bytes
  std::string_view bytes;    // and then, once the Harvest is taken, the bytes themselves
  std::string name;               // its label, UTF-8
  std::size_t firstKey = 0, keys = 0;  // its DuplicateKeys: where they begin in Keys, and how many
  const std::string* file;
  std::size_t line;
};

// Every candidate's DuplicateKeys one after the other, each with its KeyHash, worked out on the
// core that read it; the texts stand in `texts`, where they never move.
struct Keys {
  std::vector<std::string_view> views;
  std::vector<std::uint64_t> hashes;
};

// What reading a part of a file gives: the contacts to store, their bytes one after the
// other, and the report on the others.
struct Harvest {
  std::vector<Candidate> candidates;
  std::string bytes;
  std::string keyText;  // the candidates' keys one after the other
  std::vector<std::pair<std::size_t, std::uint64_t>> keys;  // where each ends in keyText, its hash
  ImportReport report;
  std::size_t read = 0;
  std::size_t damaged = 0;  // cards or rows that could not be read
};

void Take(const std::string& path, ForeignContact&& contact, const ImportOptions& options,
          Harvest& h) {
  ++h.read;
  std::string name = MakeLabel(contact.record);
  // The report shows a control character as '?': it would act on the terminal that shows it.
  std::replace_if(name.begin(), name.end(), [](char c) { return FindControl({&c, 1}) == 0; }, '?');
  bool transliterated = false, letters = false;
  std::string why;
  auto record = Storable(std::move(contact.record), options.transliterate, transliterated, letters, why);
  // The others were imported by the import before, or refused for what Latin letters do not mend.
  if (options.onlyInLatin && !letters) return;
  for (const std::string& part : contact.leftOut)
    h.report.leftOut.push_back({path, contact.line, name, part});
  if (!record) {
    h.report.refused.push_back({path, contact.line, name, why, letters && !options.transliterate});
    return;
  }
  if (transliterated)
    h.report.changed.push_back({path, contact.line, name,
                                "written in Latin letters as " + Cp1252ToUtf8(MakeLabel(*record))});
  const std::string bytes = EncodeRecord(*record);
  Candidate c{h.bytes.size(), bytes.size(), {}, {}, h.keys.size(), 0, &path, contact.line};
  h.bytes += bytes;
  if (!options.allowDuplicates) {
    c.name = Cp1252ToUtf8(MakeLabel(*record));
    for (const std::string& key : DuplicateKeys(*record)) {
      h.keyText += key;
      h.keys.emplace_back(h.keyText.size(), KeyHash(key));
      ++c.keys;
    }
  }
  h.candidates.push_back(std::move(c));
}

// A contact that cannot be read, from `line` on. A problem that names its own line ("line 7:
// ...") is reported at that line, once.
void Damaged(const std::string& path, std::size_t line, std::string problem, const ImportOptions& options,
             Harvest& h) {
  ++h.damaged;
  if (options.onlyInLatin) return;  // told by the import before
  constexpr std::string_view kLine = "line ";
  if (problem.starts_with(kLine)) {
    std::size_t at = kLine.size(), named = 0;
    for (; at < problem.size() && problem[at] >= '0' && problem[at] <= '9'; ++at)
      named = named * 10 + static_cast<std::size_t>(problem[at] - '0');
    if (at > kLine.size() && problem.compare(at, 2, ": ") == 0) {
      line = named;
      problem.erase(0, at + 2);
    }
  }
  h.report.refused.push_back({path, line, "", problem.empty() ? "it cannot be read" : problem});
}

// Reads the cards of `source`, whose first line is line `firstLine` of the file; throws for a
// failure to read.
Harvest ReadCards(const std::string& path, ByteSource source, std::size_t firstLine,
                  const ImportOptions& options, const InputFile& in, bool utf8Only) {
  Harvest h;
  VCardReader reader(std::move(source), firstLine, utf8Only);
  VCard card;
  std::string problem;
  for (;;) {
    const auto result = reader.Next(card, problem);
    if (result == VCardReader::Result::End) break;
    if (result == VCardReader::Result::Damaged) Damaged(path, card.line, problem, options, h);
    else Take(path, ContactOfCard(card), options, h);
  }
  in.Check(reader.error());
  return h;
}

// The same for the entries of an LDIF file.
Harvest ReadEntries(const std::string& path, ByteSource source, std::size_t firstLine,
                    const ImportOptions& options, const InputFile& in, bool utf8Only) {
  Harvest h;
  LdifReader reader(std::move(source), firstLine);
  LdifEntry entry;
  std::string problem;
  std::vector<std::string> leftOut;
  for (;;) {
    const auto result = reader.Next(entry, problem);
    if (result == LdifReader::Result::End) break;
    leftOut.clear();
    std::optional<VCard> card;
    if (result == LdifReader::Result::Entry) card = CardOfEntry(entry, utf8Only, leftOut, problem);
    if (!card) {
      Damaged(path, entry.line, problem, options, h);
      continue;
    }
    ForeignContact contact = ContactOfCard(*card);
    contact.leftOut.insert(contact.leftOut.end(), leftOut.begin(), leftOut.end());
    Take(path, std::move(contact), options, h);
  }
  in.Check(reader.error());
  return h;
}

Harvest ReadCsv(const std::string& path, InputFile& in, TextForm form, const ImportOptions& options) {
  Harvest h;
  CsvContactReader reader(Utf8Source(in.Source(), form), IsUnicode(form));
  ForeignContact contact;
  std::string problem;
  for (;;) {
    contact = {};
    const auto result = reader.Next(contact, problem);
    if (result == CsvContactReader::Result::End) break;
    if (!reader.HeaderKnown()) {  // no row of it can be read: the file holds no contact
      in.Check(reader.error());
      return {};
    }
    if (result == CsvContactReader::Result::Damaged) {
      Damaged(path, contact.line, problem, options, h);
    } else {
      Take(path, std::move(contact), options, h);
    }
  }
  in.Check(reader.error());
  return h;
}

// Where the last card of `text` begins, at a line of its own after the first byte; 0 for none.
// With `afterEmptyLine`, only a line after an empty one counts (an LDIF entry's "dn:").
std::size_t LastLineStarting(std::string_view text, std::string_view begin, bool afterEmptyLine) {
  const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  for (std::size_t p = text.size(); p > 0;) {
    const void* hit = memrchr(text.data(), end, p);
    if (!hit) break;
    p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (!StartsNoCase(text.substr(p + 1), begin)) continue;
    const bool empty = p == 0 || text[p - 1] == end || (p > 1 && text[p - 1] == '\r' && text[p - 2] == end);
    if (!afterEmptyLine || empty) return p + 1;
  }
  return 0;
}

// How a file of cards or entries is cut into parts: where a part may end, and the most that
// one card or entry may hold.
struct PartRule {
  std::string_view begin;
  bool afterEmptyLine;
  std::size_t most;
};
constexpr PartRule kVCardParts{"begin:vcard", false, kMaxVCard + kMaxVCardProperty};
constexpr PartRule kLdifParts{"dn:", true, kMaxLdifEntry + kMaxLdifValue};

using PartReader = Harvest (*)(const std::string& path, ByteSource source, std::size_t firstLine,
                               const ImportOptions& options, const InputFile& in, bool utf8Only);

// The lines that `text` ends, counted as the reader counts them: LF, CR LF, or CR alone. One
// pass without branches, which the compiler does many bytes at a time.
std::size_t LinesIn(std::string_view text) {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - 1;
  std::size_t n = 0;
  for (std::size_t i = 0; i < last; ++i)
    n += static_cast<std::size_t>((p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n')));
  return n + (p[last] == '\n' || p[last] == '\r');
}

// A vCard or LDIF file in parts of about a megabyte, each cut before a card or an entry, read
// on the other cores. This thread only reads the file and cuts it; a part counts its own lines
// on the core that reads it, and hands the part after it the number of its first line.
void ReadInParts(const std::string& path, InputFile& in, TextForm form, const ImportOptions& options,
                 PartReader read, const PartRule& rule, const std::function<void(Harvest&)>& take) {
  struct Part {
    std::string text;
    std::shared_future<std::size_t> firstLine;
    std::promise<std::size_t> nextFirstLine;
  };
  constexpr std::size_t kPart = 1 << 20;
  // The buffers of the parts read, for the parts to come: memory that a new buffer would take
  // from the system page by page, on this thread, for every part.
  std::mutex spareMutex;
  std::vector<std::string> spare;
  OrderedPipeline<Part, Harvest> pipeline(
      [&](Part& part) {
        // Counted before the wait, so that the parts in flight count theirs at once. The part
        // before this one was taken first, so its number comes without this one's help.
        const std::size_t lines = LinesIn(part.text);
        const std::size_t first = part.firstLine.get();
        part.nextFirstLine.set_value(first + lines);
        Harvest h = read(path, MemorySource(part.text), first, options, in, IsUnicode(form));
        if (part.text.capacity() <= 4 * kPart) {  // not the buffer of a card that long
          const std::lock_guard lock(spareMutex);
          spare.push_back(std::move(part.text));
        }
        return h;
      },
      take);
  const auto buffer = [&] {
    const std::lock_guard lock(spareMutex);
    if (spare.empty()) return std::string();
    std::string b = std::move(spare.back());
    spare.pop_back();
    return b;
  };
  pipeline.Run([&] {
    ByteSource source = Utf8Source(in.Source(), form);
    std::string pending;
    std::promise<std::size_t> start;
    start.set_value(1);
    std::shared_future<std::size_t> line = start.get_future().share();
    for (bool end = false; !end;) {
      const std::size_t old = pending.size();
      pending.resize(old + kPart);
      const long n = source(pending.data() + old, kPart);
      in.Check(n < 0 ? static_cast<int>(n) : 0);
      pending.resize(old + static_cast<std::size_t>(n));
      end = n == 0;
      // A card longer than the parts so far waits for more, up to the reader's own bound.
      std::size_t cut = end ? pending.size() : LastLineStarting(pending, rule.begin, rule.afterEmptyLine);
      const bool overlong = cut == 0 && pending.size() > rule.most;
      if (overlong) cut = pending.size();
      if (cut == 0) continue;
      // The part takes the buffer; only the start of the card after it is copied.
      std::string next = buffer();
      next.assign(pending, cut);
      pending.resize(cut);
      Part part{std::move(pending), line, {}};
      pending = std::move(next);
      line = part.nextFirstLine.get_future().share();
      // A part longer than any card may be is read once every part before it is done, so that
      // no more than one of them is held at a time, however many cores there are.
      if (overlong) pipeline.Finish();
      pipeline.Push(std::move(part));
    }
  });
}

void ReadFile(const std::string& path, const ImportOptions& options, ImportReport& report,
              std::vector<Candidate>& out, std::deque<std::string>& parts, Keys& keys, std::size_t& read) {
  InputFile in(path);
  const TextForm form = TextFormOf(in.Peek(kTextFormHead));
  std::size_t found = 0;  // contacts, and cards or rows that could not be read
  const auto take = [&](Harvest& h) {
    found += h.read + h.damaged;
    const std::size_t before = read;
    read += h.read;
    if (options.progress && read / 1000 != before / 1000) options.progress(read);
    // The part's bytes stay where they are (a deque never moves its elements) for the append.
    parts.push_back(std::move(h.bytes));
    const std::string_view bytes = parts.back();
    parts.push_back(std::move(h.keyText));
    const std::string_view keyText = parts.back();
    const std::size_t firstKey = keys.views.size();
    for (std::size_t k = 0, start = 0; k < h.keys.size(); start = h.keys[k++].first) {
      keys.views.push_back(keyText.substr(start, h.keys[k].first - start));
      keys.hashes.push_back(h.keys[k].second);
    }
    for (Candidate& c : h.candidates) {
      c.bytes = bytes.substr(c.offset, c.size);
      c.firstKey += firstKey;
      out.push_back(std::move(c));
    }
    const auto append = [](std::vector<ImportItem>& to, std::vector<ImportItem>& from) {
      to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    };
    append(report.leftOut, h.report.leftOut);
    append(report.refused, h.report.refused);
    append(report.changed, h.report.changed);
  };
  switch (FormatOfFile(path, in, form)) {
    case FileFormat::VCard: ReadInParts(path, in, form, options, ReadCards, kVCardParts, take); break;
    case FileFormat::Ldif: ReadInParts(path, in, form, options, ReadEntries, kLdifParts, take); break;
    case FileFormat::Csv: {
      Harvest h = ReadCsv(path, in, form, options);
      take(h);
    }
  }
  if (found == 0) throw NoContactInFile(path);
}

}  // namespace

bool ImportReport::RefusedForLetters() const {
  for (const ImportItem& item : refused)
    if (item.inLatin) return true;
  return false;
}

std::optional<Record> StorableContact(const ForeignContact& contact, std::string& why) {
  bool transliterated = false, letters = false;
  std::optional<Record> record = Storable(contact.record, false, transliterated, letters, why);
  if (!record && letters) why += std::string(" (") + kTransliterateAdvice + ")";
  return record;
}

NoContactInFile::NoContactInFile(std::string path)
    : ImportFileError(ErrorKind::NoContact, -ENODATA, std::move(path)) {}

ImportReport ImportFiles(ContactFiles& files, std::span<const std::string> paths,
                         const ImportOptions& options, ContactIndex* index) {
  ImportReport report;
  std::vector<Candidate> candidates;
  std::deque<std::string> parts;
  Keys keys;
  std::size_t read = 0;
  for (const std::string& path : paths) ReadFile(path, options, report, candidates, parts, keys, read);

  // The keys of the stored records and of the new ones kept so far; the set holds views of
  // the texts in `stored` and in the candidates.
  KeySet known;
  std::deque<std::string> stored;
  const auto learnStored = [&] {
    WalkRecords(files, [&](std::size_t, char, const Record* r) {
      if (!r) return;
      for (std::string& key : DuplicateKeys(*r)) {
        stored.push_back(std::move(key));
        known.Insert(stored.back(), KeyHash(stored.back()));
      }
    });
  };
  // The contacts that are new, and what is skipped of the others.
  const auto keepNew = [&] {
    std::vector<std::string_view> records;
    records.reserve(candidates.size());
    if (!options.allowDuplicates) known.Reserve(known.size() + keys.views.size());
    // The places of the keys some way ahead are asked of memory before they are looked up.
    constexpr std::size_t kAhead = 16;
    for (Candidate& c : candidates) {
      if (!options.allowDuplicates) {
        const std::size_t end = c.firstKey + c.keys;
        for (std::size_t k = c.firstKey + kAhead; k < end + kAhead && k < keys.hashes.size(); ++k)
          known.Prefetch(keys.hashes[k]);
        bool seen = false;
        for (std::size_t k = c.firstKey; k < end && !seen; ++k) seen = known.Contains(keys.views[k], keys.hashes[k]);
        if (seen) {
          report.skipped.push_back({*c.file, c.line, std::move(c.name), "the same contact is stored already"});
          continue;
        }
        for (std::size_t k = c.firstKey; k < end; ++k) known.Insert(keys.views[k], keys.hashes[k]);
      }
      records.push_back(c.bytes);
    }
    known = {};  // before the texts it points into
    candidates.clear();
    report.imported = records.size();
    return records;
  };

  if (options.dryRun) {  // reads under the shared lock, and makes nothing for a missing file
    if (!options.allowDuplicates) ReadShared(files, learnStored);
    keepNew();
    return report;
  }
  // Whatever the file holds now is read under the lock: the duplicates, then the index.
  WriteTransaction write(files, {IfChanged::GoOn});
  write.CreateIfMissing();
  if (!options.allowDuplicates) learnStored();
  const std::vector<std::string_view> records = keepNew();
  write.AppendEncoded(records);
  if (!index) return report;
  ReadIndex(files, *index);
  if (options.keepAppended) {
    std::size_t k = index->LabelCount() - records.size();
    for (std::string_view record : records) report.appended.emplace_hint(report.appended.end(), ++k, record);
  }
  return report;
}

}  // namespace tolvane
