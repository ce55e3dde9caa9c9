#include "entries/entry_operations.h"

#include "contacts/index_mismatch.h"
#include "contacts/storable.h"
#include "contacts/write_transaction.h"
#include "entries/fetch_record.h"
#include "index/load_index.h"
#include "index/make_label.h"

namespace tolvane {

void AddEntry(ContactFiles& files, ContactIndex& index, const Record& record) {
  RequireStorable(record);
  WriteTransaction write(files, {IfChanged::GoOn});
  if (write.fileChanged()) {
    ReadIndex(files, index);
    files.notices.push_back({Notice::Kind::Reloaded});
  }
  write.Append(std::span(&record, 1));
  index.Added(MakeLabel(record));
}

void DeleteEntry(ContactFiles& files, ContactIndex& index, std::size_t k) {
  WriteTransaction write(files, {IfChanged::Refuse});
  write.Rewrite({{k, std::nullopt}}, {index.CheckFor(k)});
  index.Deleted(k);
}

void EditEntry(ContactFiles& files, ContactIndex& index, std::size_t k, const Record& record) {
  RequireStorable(record);  // before the lock, and before info.bak is touched
  WriteTransaction write(files, {IfChanged::Refuse});
  write.Rewrite({{k, record}}, {index.CheckFor(k)});
  index.Edited(k, MakeLabel(record));
}

std::optional<Record> LockAndFetchRecord(ContactFiles& files, const ContactIndex& index, std::size_t k) {
  LockScope lock(files, LockKind::Shared);
  if (!StillAsSeen(files)) throw IndexMismatch();
  return FetchRecord(files, index, k);
}

}  // namespace tolvane
