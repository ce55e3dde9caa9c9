#include "entries/merge_entries.h"

#include "contacts/index_mismatch.h"
#include "contacts/record_lines.h"
#include "contacts/record_walk.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "index/make_label.h"

namespace tolvane {

std::vector<std::optional<Record>> ReadAllRecords(ContactFiles& files, const ContactIndex& index) {
  LockScope lock(files, LockKind::Shared);
  if (!StillAsSeen(files)) throw IndexMismatch();
  std::vector<std::optional<Record>> records;
  records.reserve(index.LabelCount());
  WalkRecords(files, [&](std::size_t, char, const Record* record) {
    records.push_back(record ? std::optional<Record>(*record) : std::nullopt);
  });
  if (records.size() != index.LabelCount()) throw IndexMismatch();
  return records;
}

RecordChange MergeEntries(ContactFiles& files, ContactIndex& index,
                          const std::map<std::size_t, Record>& group, const Record& merged) {
  RequireStorable(merged);  // before the lock, and before info.bak is touched
  const std::size_t kept = group.begin()->first;
  RecordChanges changes;
  for (const auto& [k, record] : group) changes[k] = std::nullopt;
  changes[kept] = merged;
  std::string label = MakeLabel(merged);
  RecordChange change{ChangeKind::Merge, label, {}, {}, index.LabelCount(),
                      index.LabelCount() + 1 - group.size()};
  WriteTransaction write(files, {IfChanged::Refuse});
  RewriteRules rules{index.CheckFor(kept)};
  rules.taken = &change.before;
  write.Rewrite(changes, rules);
  // The kept record stands before the deleted ones, so its ordinal stays, with its marker line;
  // the deleted go from the last, so that each ordinal still names its record.
  if (const auto old = change.before.find(kept); old != change.before.end() && change.before.size() == group.size())
    change.after.emplace(kept, EncodeRecord(merged, MarkerLineOf(old->second)));
  else
    change.undoable = false;
  index.Edited(kept, std::move(label));
  for (auto at = group.rbegin(); at->first != kept; ++at) index.Deleted(at->first);
  return change;
}

}  // namespace tolvane
