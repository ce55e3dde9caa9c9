#include "contacts/write_transaction.h"

#include <algorithm>
#include <cerrno>

#include "contacts/append_journal.h"
#include "contacts/append_record.h"
#include "contacts/file_error.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_format.h"
#include "contacts/record_lines.h"

namespace tolvane {

WriteTransaction::WriteTransaction(ContactFiles& files, const WriteRules& rules)
    : files_(files), lock_(files, LockKind::Exclusive), rules_(rules) {
  files_.ReleaseRetiredBackup();  // the last command's, which the user no longer waits for
  if (rules_.recover) RecoverInterruptedAppend(files_);
  known_ = CurrentStamp(files_);
  changed_ = rules_.expected ? known_ != *rules_.expected : known_.known() && known_ != files_.seen;
  if (changed_ && rules_.ifChanged == IfChanged::Refuse) throw IndexMismatch();
}

void WriteTransaction::Commit(const WriteOutcome& outcome) {
  known_ = FileStamp::Of(files_.dat.info());
  if (rules_.seenFollows) {
    files_.seen = known_;
    files_.seenTail.reset();  // read at the next look that finds the file as written
  }
  if (outcome.flushError) files_.notices.push_back({Notice::Kind::NotFlushed, outcome.flushError});
}

void WriteTransaction::CreateIfMissing() {
  FileInfo info;
  if (Fs().StatLink(files_.DataPath(), &info) != -ENOENT) return;
  files_.dat.Bind(files_.DataPath());
  Check(files_.dat.OpenCreate());
  Check(files_.dat.Close());
}

// The old bytes are back, written anew: the file still holds what files.seen named, unless a
// note is left to put them back later.
void WriteTransaction::AfterFailedAppend() {
  FileInfo info, note;
  if (files_.seen != known_ || Fs().StatLink(JournalPathOf(files_.DataPath()), &note) != -ENOENT ||
      Fs().StatPath(files_.DataPath(), &info) != 0)
    return;
  known_ = files_.seen = FileStamp::Of(info);
}

// After an append that only added `added` at the end of the file whose last bytes were known,
// the new last bytes are known too: the next look need not read them, and another program's
// append right after this one is still seen to be one.
void WriteTransaction::FollowTail(const std::optional<std::string>& before, const FileStamp& from,
                                  const AddedEnd& added) {
  if (!before || before->find(kEndOfFileMark) != std::string::npos ||
      !LineStartsAt(*before, before->size()) || known_.size != from.size + added.size)
    return;  // the append may have cut or closed a line first: the next look reads the tail
  std::string tail = added.tail.size() < kSeenTailBytes ? *before + added.tail : added.tail;
  files_.seenTail = tail.substr(tail.size() - std::min(tail.size(), kSeenTailBytes));
}

void WriteTransaction::Append(std::span<const Record> records) {
  if (records.empty()) return;
  AppendBytes(EndOf(records, [](const Record& r) { return EncodeRecord(r); }),
              [&] { return AppendRecords(files_, records); });
}

void WriteTransaction::AppendEncoded(std::span<const std::string_view> records) {
  if (records.empty()) return;
  AppendBytes(EndOf(records, [](std::string_view r) { return r; }),
              [&] { return tolvane::AppendEncoded(files_, records); });
}

void WriteTransaction::Rewrite(const RecordChanges& changes, const RewriteRules& rules) {
  Commit(RewriteRecords(files_, changes, rules));
  // The new file is what the replace wrote, when it wrote it whole: its last bytes are known.
  const TextFile& dat = files_.dat;
  if (rules_.seenFollows && dat.replacedBytes() == known_.size &&
      dat.replacedTail().size() == std::min<std::size_t>(kSeenTailBytes, static_cast<std::size_t>(known_.size)))
    files_.seenTail = dat.replacedTail();
}

}  // namespace tolvane
