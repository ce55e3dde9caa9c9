#pragma once
// The label table and the index list together, kept in step with the contact file by the
// updates below. Each update is made only after a command's file work has succeeded.

#include <cstddef>
#include <string>

#include "contacts/rewrite.h"
#include "index/label_table.h"
#include "index/sorted_index.h"

namespace tolvane {

// Told of every change to the list, before and after it, so that a view can follow.
class ListObserver {
 public:
  virtual ~ListObserver() = default;
  virtual void BeforeInsert(std::size_t pos) = 0;
  virtual void AfterInsert() = 0;
  virtual void BeforeRemove(std::size_t pos) = 0;
  virtual void AfterRemove() = 0;
  virtual void BeforeReset() = 0;
  virtual void AfterReset() = 0;
};

class ContactIndex {
 public:
  ContactIndex() : list_(table_) {}
  ContactIndex(const ContactIndex&) = delete;
  ContactIndex& operator=(const ContactIndex&) = delete;

  const LabelTable& table() const { return table_; }
  const SortedIndex& list() const { return list_; }
  std::size_t LabelCount() const { return table_.Count(); }
  void SetObserver(ListObserver* observer) { observer_ = observer; }

  // The ordinal of the record that the list entry at `pos` stands for: each entry its own
  // record, entries of equal labels in file order. 0 when `pos` is -1 (no selection).
  std::size_t FindOrdinal(int pos) const;
  // What the rewrite must find in the file before it changes record k.
  IndexCheck CheckFor(std::size_t k) const;

  // A record with `label` was appended to the file.
  void Added(std::string label);
  // Record k was removed from the file.
  void Deleted(std::size_t k);
  // Record k was given a new label.
  void Edited(std::size_t k, std::string label);

  // The start-up load: BeginLoad empties everything, Loaded takes the records in file order,
  // and EndLoad sorts the list once.
  void BeginLoad();
  void Loaded(std::string label) { table_.Append(std::move(label)); }
  // The table itself, for a load that fills it in bulk between BeginLoad and EndLoad.
  LabelTable& TableToLoad() { return table_; }
  void EndLoad(unsigned threads = 0);  // the threads of the sort (SortedIndex::Rebuild)

 private:
  ListObserver& Observer() const;
  LabelTable table_;
  SortedIndex list_;
  ListObserver* observer_ = nullptr;
};

}  // namespace tolvane
