#include "index/contact_index.h"

#include "index/make_label.h"

namespace tolvane {
namespace {

class NoObserver final : public ListObserver {
 public:
  void BeforeInsert(std::size_t) override {}
  void AfterInsert() override {}
  void BeforeRemove(std::size_t) override {}
  void AfterRemove() override {}
  void BeforeReset() override {}
  void AfterReset() override {}
};
NoObserver noObserver;

}  // namespace

ListObserver& ContactIndex::Observer() const { return observer_ ? *observer_ : noObserver; }

std::size_t ContactIndex::FindOrdinal(int pos) const {
  if (pos < 0 || static_cast<std::size_t>(pos) >= list_.Count()) return 0;
  return list_.OrdinalAt(static_cast<std::size_t>(pos));
}

IndexCheck ContactIndex::CheckFor(std::size_t k) const {
  return IndexCheck(table_.Count(), k, std::string(table_.Label(k)), LabelOf);
}

void ContactIndex::Added(std::string label) {
  ListObserver& o = Observer();
  table_.Append(std::move(label));
  const std::size_t k = table_.Count();
  o.BeforeInsert(list_.PlaceFor(k));
  list_.Insert(k);
  o.AfterInsert();
}

void ContactIndex::Deleted(std::size_t k) {
  ListObserver& o = Observer();
  // The entry of record k has the text of the selected entry: when several entries have that
  // text, the list shows the same texts whichever of them goes.
  const std::size_t pos = list_.PositionOf(k);
  o.BeforeRemove(pos);
  list_.RemoveAt(pos);
  table_.Remove(k);
  list_.RecordRemoved(k);
  o.AfterRemove();
}

void ContactIndex::Edited(std::size_t k, std::string label) {
  ListObserver& o = Observer();
  const std::size_t pos = list_.PositionOf(k);
  o.BeforeRemove(pos);
  list_.RemoveAt(pos);
  o.AfterRemove();
  table_.Replace(k, std::move(label));
  o.BeforeInsert(list_.PlaceFor(k));
  list_.Insert(k);
  o.AfterInsert();
}

void ContactIndex::BeginLoad() {
  Observer().BeforeReset();
  table_.Clear();
  list_.Rebuild();
}

void ContactIndex::EndLoad(unsigned threads) {
  list_.Rebuild(threads);
  Observer().AfterReset();
}

}  // namespace tolvane
