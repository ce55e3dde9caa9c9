#include "entries/entry_operations.h"

#include "contacts/index_mismatch.h"
#include "contacts/record_format.h"
#include "contacts/record_lines.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "entries/fetch_record.h"
#include "index/follow_appends.h"
#include "index/load_index.h"
#include "index/make_label.h"

namespace tolvane {

RecordChange AddEntry(ContactFiles& files, ContactIndex& index, const Record& record) {
  RequireStorable(record);
  WriteTransaction write(files, {IfChanged::GoOn});
  if (write.fileChanged()) {
    ReadIndex(files, index);
    files.notices.push_back({Notice::Kind::Reloaded});
  }
  const std::size_t count = index.LabelCount();
  write.Append(std::span(&record, 1));
  std::string label = MakeLabel(record);
  index.Added(label);
  return {ChangeKind::Add, std::move(label), {}, {{count + 1, EncodeRecord(record)}}, count, count + 1};
}

namespace {

// Delete and Edit go on after another program's appends, which leave their record where it
// was; any other change refuses them.
void RequireOnlyAppends(const WriteTransaction& write, ContactFiles& files, ContactIndex& index) {
  if (write.fileChanged() && !FollowAppends(files, index)) throw IndexMismatch();
}

}  // namespace

RecordChange DeleteEntry(ContactFiles& files, ContactIndex& index, std::size_t k) {
  WriteTransaction write(files, {IfChanged::GoOn});
  RequireOnlyAppends(write, files, index);
  RecordChange change{ChangeKind::Delete, std::string(index.table().Label(k)), {}, {},
                      index.LabelCount(),
                      index.LabelCount() - 1};
  RewriteRules rules{index.CheckFor(k)};
  rules.taken = &change.before;
  write.Rewrite({{k, std::nullopt}}, rules);
  change.undoable = change.before.contains(k);
  index.Deleted(k);
  return change;
}

RecordChange EditEntry(ContactFiles& files, ContactIndex& index, std::size_t k, const Record& record) {
  RequireStorable(record);  // before the lock, and before info.bak is touched
  WriteTransaction write(files, {IfChanged::GoOn});
  RequireOnlyAppends(write, files, index);
  std::string label = MakeLabel(record);
  RecordChange change{ChangeKind::Edit, label, {}, {}, index.LabelCount(), index.LabelCount()};
  RewriteRules rules{index.CheckFor(k)};
  rules.taken = &change.before;
  write.Rewrite({{k, record}}, rules);
  // The record keeps its marker line, as the rewrite keeps it.
  if (const auto old = change.before.find(k); old != change.before.end())
    change.after.emplace(k, EncodeRecord(record, MarkerLineOf(old->second)));
  else
    change.undoable = false;
  index.Edited(k, std::move(label));
  return change;
}

std::optional<Record> LockAndFetchRecord(ContactFiles& files, ContactIndex& index, std::size_t k) {
  LockScope lock(files, LockKind::Shared);
  if (!FollowAppends(files, index)) throw IndexMismatch();
  return FetchRecord(files, index, k);
}

}  // namespace tolvane
