#include "contacts/rewrite.h"

#include <fcntl.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "contacts/atomic_replace.h"
#include "contacts/checked_io.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_lines.h"
#include "contacts/storable.h"

namespace tolvane {
namespace {

void OpenOld(ContactFiles& files) {
  files.dat.Bind(files.DataPath());
  files.old.Bind(files.DataPath());
  Check(files.old.OpenRead());
}

// Holds the old info.bak open over the rename that replaces it: the rename then only drops a
// name, and its blocks are freed when files releases it, after the command. Whatever keeps it
// from being held leaves the rename to free them, as it would without this.
void RetireOldBackup(ContactFiles& files) {
  files.ReleaseRetiredBackup();
  FileInfo info;
  if (Fs().StatLink(files.BackupPath(), &info) != 0 || !info.regular) return;
  const int fd =
      Fs().Open(files.BackupPath(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return;
  FileInfo opened;
  if (Fs().Stat(fd, &opened) == 0 && opened.regular)
    files.HoldRetiredBackup(fd);
  else
    Fs().Close(fd);
}

// A record read whole while it stays within kLargestTaken bytes; of a larger one only the first
// bytes of its lines, enough for its label.
struct TakenRecord {
  std::string text;
  bool whole = true;
  std::vector<std::string> labelLines;  // the first lines after the marker line, perhaps cut
};

// Reads the lines of a record after its marker line, up to the next marker line (`found`) or
// the end of the file.
int TakeRestOfRecord(TextFile& in, TakenRecord& record, bool& found) {
  std::string line;
  for (;;) {
    if (const int code = in.AtMarkerLine(found)) return code;
    if (found) return 0;
    bool end = false;
    if (const int code = in.AtEnd(end)) return code;
    if (end) return 0;
    const std::size_t room = record.whole ? kLargestTaken - record.text.size() : 0;
    line.clear();
    if (const int code = in.TakeLine(&line, std::max(room, kLabelPartLimit) + 1, nullptr)) return code;
    if (record.labelLines.size() < std::tuple_size_v<decltype(RecordHead::labels)>)
      record.labelLines.push_back(line);
    if (!record.whole) continue;
    if (line.size() + kLineEnd.size() > room) {
      record.whole = false;
      record.text = {};
      continue;
    }
    record.text.append(kLineEnd);
    record.text.append(line);
  }
}

}  // namespace

WriteOutcome RewriteRecords(ContactFiles& files, const RecordChanges& changes,
                            const RewriteRules& rules) {
  return WithFiles(files, [&] {
    for (const auto& [k, body] : changes)
      if (body) RequireStorable(*body);
    TextFile& old = files.old;
    TextFile& dat = files.dat;
    if (!old.IsOpen()) OpenOld(files);
    Check(dat.OpenReplace());  // an info.dat that cannot be replaced is refused here
    bool found = false;
    Check(old.CopyToMarkerLine(dat, found));  // lines before the first record
    const IndexCheck& check = rules.check;
    bool matches = check.ordinal() == 0;
    std::size_t count = 0;
    RecordHead head;
    std::string marker;
    auto next = changes.begin();
    auto insert = rules.inserted.begin();
    const auto insertBefore = [&](std::size_t k) {
      for (; insert != rules.inserted.end() && insert->first == k; ++insert)
        Check(dat.WriteLine(insert->second));
    };
    while (found) {
      // The records before the next one to change, to check or to insert before go on whole,
      // many at a time.
      std::size_t wanted = std::numeric_limits<std::size_t>::max();
      if (next != changes.end()) wanted = next->first;
      if (insert != rules.inserted.end()) wanted = std::min(wanted, insert->first);
      if (check.ordinal() > count) wanted = std::min(wanted, check.ordinal());
      if (wanted > count + 1) {
        std::size_t copied = 0;
        Check(old.CopyRecords(dat, wanted - count - 1, copied, found));
        count += copied;
        if (!found) break;
      }
      ++count;
      insertBefore(count);
      const bool changed = next != changes.end() && next->first == count;
      const Record* body = changed && next->second ? &*next->second : nullptr;
      if (changed) ++next;
      marker.clear();
      if (!changed) {
        Check(old.TakeLine(&marker, 3, &dat));
        if (count == check.ordinal()) {
          ReadHead(old, marker, head, &dat);
          matches = check.Matches(head);
        }
        Check(old.CopyToMarkerLine(dat, found));
        continue;
      }
      const auto expected = rules.expected.find(count);
      if (rules.taken || expected != rules.expected.end()) {
        // The record's text whole: to be given back, or compared with what it must be.
        Check(old.TakeLine(&marker, body ? std::numeric_limits<std::size_t>::max() : kLargestTaken + 1,
                           nullptr));
        TakenRecord taken{marker, marker.size() <= kLargestTaken, {}};
        if (!taken.whole) taken.text = {};
        Check(TakeRestOfRecord(old, taken, found));
        if (count == check.ordinal())
          matches = check.Matches(HeadOf(DigitOf(marker), taken.labelLines));
        if (expected != rules.expected.end() && (!taken.whole || expected->second != taken.text))
          throw IndexMismatch();
        if (rules.taken && taken.whole) (*rules.taken)[count] = std::move(taken.text);
      } else {
        // A replaced record's marker line is kept whole, to go on as it was.
        Check(old.TakeLine(&marker, body ? std::numeric_limits<std::size_t>::max() : 3, nullptr));
        if (count == check.ordinal()) {
          ReadHead(old, marker, head, nullptr);
          matches = check.Matches(head);
        }
        Check(old.SkipToMarkerLine(found));
      }
      if (body) {
        const bool sameKind = KindOfDigit(DigitOf(marker)) == &Kind(body->kind);
        if (!sameKind && !rules.kindMayChange) throw IndexMismatch();
        WriteRecord(dat, sameKind ? marker : MarkerLine(body->kind), *body);
      }
    }
    insertBefore(count + 1);
    // A change or an insertion left over names no record of the file.
    if (!matches || count != check.count() || next != changes.end() ||
        insert != rules.inserted.end())
      throw IndexMismatch();
    Check(old.Close());
    Check(dat.FinishReplace());
    if (rules.keepOldAsBackup) KeepOldAsBackup(files);
    return CloseWritten(dat);
  });
}

void KeepOldAsBackup(ContactFiles& files) {
  // One flush of the folder makes both renames lasting when they share it: the new info.dat's
  // commit makes it.
  RetireOldBackup(files);
  AtomicReplace backup;
  Check(backup.OpenNameAsCopyOf(files.BackupPath(), files.DataPath()));
  Check(backup.Commit(!backup.BesideSource()));
}

Rewrite::Rewrite(Rewrite&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)), check_(std::move(other.check_)) {}

Rewrite::~Rewrite() {
  if (files_) files_->Abandon();  // neither change was made: info.dat was only read
}

WriteOutcome Rewrite::Change(std::size_t k, std::optional<Record> body) {
  if (!files_) throw std::logic_error("a rewrite makes one change");
  ContactFiles& files = *std::exchange(files_, nullptr);
  return RewriteRecords(files, {{k, std::move(body)}}, {check_});
}

WriteOutcome Rewrite::DeleteRecord(std::size_t k) { return Change(k, std::nullopt); }

WriteOutcome Rewrite::ReplaceRecord(std::size_t k, const Record& body) { return Change(k, body); }

Rewrite CopyToBackup(ContactFiles& files, const IndexCheck& check) {
  return WithFiles(files, [&] {
    OpenOld(files);
    return Rewrite(files, check);
  });
}

}  // namespace tolvane
