#include "entries/merge_entries.h"

#include "contacts/index_mismatch.h"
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

RecordsChange MergeEntries(ContactFiles& files, ContactIndex& index,
                           const std::map<std::size_t, Record>& group, const Record& merged) {
  RequireStorable(merged);  // before the lock, and before info.bak is touched
  RecordsChange change{group, {}};
  const std::size_t kept = group.begin()->first;
  for (const auto& [k, record] : group) change.after[k] = std::nullopt;
  change.after[kept] = merged;
  WriteTransaction write(files, {IfChanged::Refuse});
  write.Rewrite(change.after, {index.CheckFor(kept)});
  // The kept record stands before the deleted ones, so its ordinal stays; the deleted go from
  // the last, so that each ordinal still names its record.
  index.Edited(kept, MakeLabel(merged));
  for (auto at = group.rbegin(); at->first != kept; ++at) index.Deleted(at->first);
  return change;
}

}  // namespace tolvane
