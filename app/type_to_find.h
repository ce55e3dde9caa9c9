#pragma once
// Finding an entry of the index list by typing: the letters typed in quick succession select
// the first entry that starts with them, without regard to case, as a click on it would.

#include <QElapsedTimer>
#include <QListView>
#include <QObject>
#include <QString>

#include "index/contact_index.h"

namespace tolvane {

class TypeToFind : public QObject {
  Q_OBJECT
 public:
  // Watches the key presses of `list`, which shows `index`; `list` owns the new object.
  TypeToFind(QListView* list, const ContactIndex& index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Find(const QString& text);

  QListView* list_;
  const ContactIndex& index_;
  QString typed_;
  QElapsedTimer sinceLastKey_;
};

}  // namespace tolvane
