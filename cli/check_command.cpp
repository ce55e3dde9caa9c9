// check: a report on info.dat that changes nothing, and whether the file is sound.
#include <fcntl.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/entries.h"
#include "cli/text.h"
#include "contacts/append_journal.h"
#include "contacts/folder.h"
#include "contacts/record_count.h"
#include "contacts/record_format.h"
#include "contacts/record_kind.h"
#include "index/load_index.h"

namespace tolvane {
namespace {

constexpr std::size_t kDetailLimit = 20;  // details of one fault, at most

struct Findings {
  std::array<std::size_t, 3> byKind{};  // Person, Company, Site
  std::vector<std::string> unknown, cutShort;
  std::size_t records = 0, linesBefore = 0;
  std::int64_t markAt = -1, bytesAfterMark = 0;
  bool note = false;
  // A set-aside note's append that is not all there, or not all its own: the record that holds
  // the first byte not proven the append's own, and that byte.
  std::size_t cutShortAppend = 0;
  std::int64_t unprovenAt = -1;
  // NUL bytes before the mark: a line that begins with them hides the record it starts from
  // every reader. The record that holds the first, and that byte.
  std::int64_t nulBytes = 0, firstNulAt = -1;
  std::size_t firstNulRecord = 0;
};

void Detail(std::vector<std::string>& details, std::string text) {
  details.push_back(details.size() < kDetailLimit ? std::move(text) : std::string());
}

// The records, as every reader counts them.
void CountInto(ContactFiles& files, Findings& found) {
  const RecordCount count = CountRecords(files.DataPath());
  found.records = count.records;
  found.linesBefore = count.linesBefore;
  found.byKind = count.byKind;
  for (const RecordCount::Odd& odd : count.unknown)
    Detail(found.unknown, "record " + std::to_string(odd.k) + ": " +
                              (odd.digit ? "kind \"" + OutputText(std::string(1, odd.digit)) + "\""
                                         : "no kind"));
  for (const RecordCount::Odd& odd : count.cutShort) {
    const std::size_t fields = KindOfDigit(odd.digit)->fields.size();
    Detail(found.cutShort, "record " + std::to_string(odd.k) + " (" + KindName(odd.digit) + "): " +
                               std::to_string(odd.fieldLines) + " of " + std::to_string(fields) +
                               " field lines");
  }
}

// Where the first end-of-file mark is, and how many bytes follow it, which no reader sees; and
// the NUL bytes before it.
void FindMark(ContactFiles& files, Findings& found) {
  const int fd = OpenPlainFile(files.DataPath(), O_RDONLY, 0);
  Check(fd < 0 ? fd : 0);
  std::vector<char> buf(64 * 1024);
  std::int64_t offset = 0;
  for (;;) {
    const long n = ReadFully(fd, buf.data(), buf.size());
    if (n < 0) {
      Fs().Close(fd);
      Check(static_cast<int>(n));
    }
    if (found.markAt < 0)
      for (long i = 0; i < n; ++i) {
        if (buf[i] == kEndOfFileMark) {
          found.markAt = offset + i;
          break;
        }
        if (buf[i] == '\0' && found.nulBytes++ == 0) found.firstNulAt = offset + i;
      }
    offset += n;
    if (n < static_cast<long>(buf.size())) break;
  }
  Fs().Close(fd);
  if (found.markAt >= 0) found.bytesAfterMark = offset - found.markAt - 1;
  if (found.firstNulAt >= 0) found.firstNulRecord = RecordHolding(files.DataPath(), found.firstNulAt);
}

// What a note set aside says of the file: an append it could not prove whole and its own.
void FindCutAppend(ContactFiles& files, Findings& found) {
  SetAsideAppend aside;
  Check(InspectSetAsideNote(files.DataPath(), &aside));
  if (!aside.forThisFile || aside.provenEnd >= aside.newEnd) return;
  found.unprovenAt = aside.provenEnd;
  found.cutShortAppend = RecordHolding(files.DataPath(), aside.provenEnd);
}

void Report(Output& out, const std::string& title, const std::vector<std::string>& details) {
  out.Line(title + ": " + std::to_string(details.size()));
  for (const std::string& detail : details)
    if (!detail.empty()) out.Line("  " + detail);
  if (details.size() > kDetailLimit)
    out.Line("  and " + std::to_string(details.size() - kDetailLimit) + " more");
}

// The report; whether the file is sound.
bool Report(Output& out, const Findings& found) {
  out.Line("Records: " + std::to_string(found.records));
  for (const KindInfo& kind : Kinds())
    out.Line(std::string("  ") + KindName(kind.digit) + ": " +
             std::to_string(found.byKind[static_cast<int>(kind.kind) - 1]));
  Report(out, "Records of unknown kind", found.unknown);
  Report(out, "Records cut short", found.cutShort);
  out.Line("Text before the first record: " + std::to_string(found.linesBefore) + " lines");
  out.Line("Bytes after the end-of-file mark: " + std::to_string(found.bytesAfterMark) +
           (found.markAt >= 0 ? " (the mark is byte " + std::to_string(found.markAt) + ")" : ""));
  out.Line(std::string("Note of an unfinished Add (info.dat.undo): ") +
           (found.note ? "left behind; the desktop program deals with it when it next starts"
                       : "none"));
  if (found.unprovenAt >= 0)
    out.Line("Append cut short (info.dat.undo.stale): record " + std::to_string(found.cutShortAppend) +
             ", from byte " + std::to_string(found.unprovenAt) + " on, is not known to be whole");
  if (found.nulBytes > 0)
    out.Line("NUL bytes: " + std::to_string(found.nulBytes) + " (the first is byte " +
             std::to_string(found.firstNulAt) + ", in record " + std::to_string(found.firstNulRecord) +
             "); a line that begins with them hides the record it starts");
  const bool sound = found.unknown.empty() && found.cutShort.empty() && found.linesBefore == 0 &&
                     found.bytesAfterMark == 0 && !found.note && found.unprovenAt < 0 &&
                     found.nulBytes == 0;
  out.Line(sound ? "info.dat is sound." : "info.dat is not sound.");
  return sound;
}

}  // namespace

int RunCheck(Invocation& call) {
  ContactFiles& files = call.files;
  Findings found;
  const bool exists = ReadShared(files, [&] {
    CountInto(files, found);
    FindMark(files, found);
    FindCutAppend(files, found);
    FileInfo note;
    const int r = Fs().StatLink(JournalPathOf(files.DataPath()), &note);
    if (r != -ENOENT) Check(r);
    found.note = r == 0;
  });
  if (!exists) throw FileError(-ENOENT, files.DataPath());
  return Report(call.out, found) ? 0 : 1;
}

}  // namespace tolvane
