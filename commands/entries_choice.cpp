#include "commands/entries_choice.h"

#include <QStandardItemModel>

namespace tolvane {

QComboBox* MakeEntriesBox(QWidget* parent, const ChosenEntries& entries) {
  auto* box = new QComboBox(parent);
  box->setAccessibleName(QStringLiteral("Entries"));
  box->addItems({kAllEntries, kSelectedEntry, kFindResults});
  auto* items = static_cast<QStandardItemModel*>(box->model());
  items->item(kSelected)->setEnabled(entries.selected != 0);
  items->item(kHits)->setEnabled(entries.hits != nullptr);
  box->setCurrentIndex(entries.hits ? kHits : kAll);
  return box;
}

std::vector<char> ChosenRecords(const ChosenEntries& entries, int choice, std::size_t records) {
  std::vector<char> chosen(records + 1, choice == kAll ? 1 : 0);
  if (choice == kSelected && entries.selected <= records) chosen[entries.selected] = 1;
  if (choice == kHits && entries.hits)
    for (const std::size_t k : *entries.hits)
      if (k <= records) chosen[k] = 1;
  chosen[0] = 0;
  return chosen;
}

}  // namespace tolvane
