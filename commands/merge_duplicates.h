#pragma once
// Merge Duplicates (the list's right-click menu): the groups of entries that look like one
// person or company (exchange/duplicates.h), each shown with its entries' values side by side,
// one column an entry, the one a merge keeps first. Merge makes the chosen group one entry, in
// one change (entries/merge_entries.h); Close, Ctrl+W and Alt+F4 close the window. Nothing is
// merged but the group the user chose with Merge.

#include <QStringListModel>
#include <optional>
#include <vector>

#include "commands/commands.h"
#include "commands/modal_form.h"
#include "contacts/record_kind.h"

class QListView;
class QTableWidget;

namespace tolvane {

class MergeDuplicatesWindow : public ModalForm {
  Q_OBJECT
 public:
  // The groups of `records` (record k at k - 1), at least one, labelled from `index`; row
  // `current` of them (or the last) is the current one.
  MergeDuplicatesWindow(QWidget* owner, const std::vector<std::optional<Record>>& records,
                        const std::vector<std::vector<std::size_t>>& groups, const ContactIndex& index,
                        std::size_t current = 0);

  // The row of the group to merge when the window closed with Merge.
  std::size_t chosen() const { return chosen_; }

 public slots:
  void SpeedButton1Click();  // Merge
  void SpeedButton2Click();  // Close

 private:
  void ShowGroup(int row);

  const std::vector<std::optional<Record>>& records_;
  const std::vector<std::vector<std::size_t>>& groups_;
  const ContactIndex& index_;
  QListView* groupList_;
  QTableWidget* values_;
  QStringListModel model_;
  std::size_t chosen_ = 0;
};

// Shows the window until the user closes it, merging each group the user chooses; the window
// opens again on what is left after each merge. Says so in a message box when there are no
// duplicates. Returns whether anything was merged. A file that another program changed raises
// IndexMismatch, before the window opens or at the merge, with nothing written; besides,
// FileError, FolderBusy and StorageRefused.
bool MergeDuplicatesCommand(const CommandContext& c);

}  // namespace tolvane
