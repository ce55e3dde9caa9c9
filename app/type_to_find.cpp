/*
 * Gathers the list's printable key presses into a prefix, looks it up in the index and selects the
 * row found.
 */
#include "app/type_to_find.h"

#include <QApplication>
#include <QKeyEvent>

#include "commands/ansi_text.h"

namespace tolvane {

TypeToFind::TypeToFind(QListView* list, const ContactIndex& index)
    : QObject(list), list_(list), index_(index) {
  list->installEventFilter(this);
}

bool TypeToFind::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  Find(text);
  // Consumed here, the key does not also start the list view's own search.
  return true;
}

void TypeToFind::Find(const QString& text) {
  // A quick S, M looks for SM; after a longer pause M starts a new prefix.
  if (!sinceLastKey_.isValid() || sinceLastKey_.elapsed() > QApplication::keyboardInputInterval())
    typed_.clear();
  sinceLastKey_.start();
  typed_ += text;
  const std::optional<std::string> prefix = ToAnsi(typed_);
  if (!prefix) return;  // no label holds such a character
  const std::size_t pos = index_.list().FirstWithPrefix(*prefix);
  // Nothing matches: the selection stays, and typed_ keeps its letters until a pause.
  if (pos == index_.list().Count()) return;
  const QModelIndex row = list_->model()->index(static_cast<int>(pos), 0);
  list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  list_->scrollTo(row);
}

}  // namespace tolvane
