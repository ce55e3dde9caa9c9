#pragma once
// The index list's model: the sorted index of the labels, one row per record, its text
// converted only when a row is shown.

#include <QAbstractListModel>

#include "index/contact_index.h"

namespace tolvane {

class IndexModel : public QAbstractListModel, public ListObserver {
  Q_OBJECT
 public:
  explicit IndexModel(ContactIndex& index, QObject* parent = nullptr);
  ~IndexModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void BeforeInsert(std::size_t pos) override;
  void AfterInsert() override { endInsertRows(); }
  void BeforeRemove(std::size_t pos) override;
  void AfterRemove() override { endRemoveRows(); }
  void BeforeReset() override { beginResetModel(); }
  void AfterReset() override { endResetModel(); }

  ContactIndex& index_;
};

}  // namespace tolvane
