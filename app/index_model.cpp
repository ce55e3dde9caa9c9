/*
 * Feeds the sorted index to a Qt list view and relays its change notices as the row signals that
 * bracket each change.
 */
#include "app/index_model.h"

#include "commands/ansi_text.h"

namespace tolvane {

IndexModel::IndexModel(ContactIndex& index, QObject* parent)
    : QAbstractListModel(parent), index_(index) {
  index_.SetObserver(this);
}

// Without this the index would go on notifying a destroyed model.
IndexModel::~IndexModel() { index_.SetObserver(nullptr); }

int IndexModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(index_.list().Count());
}

QVariant IndexModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return FromAnsi(index_.list().Text(static_cast<std::size_t>(index.row())));
}

void IndexModel::BeforeInsert(std::size_t pos) {
  // First and last row are the same: an insertion at 5 announces 5 to 5.
  beginInsertRows({}, static_cast<int>(pos), static_cast<int>(pos));
}

void IndexModel::BeforeRemove(std::size_t pos) {
  beginRemoveRows({}, static_cast<int>(pos), static_cast<int>(pos));
}

}  // namespace tolvane
