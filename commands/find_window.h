#pragma once
// Find (Ctrl+F, and the list's right-click menu): a text field and the records that hold its
// text in any field or their notes, without regard to case or accents, updated as the user
// types. Each hit shows the record's label and the field that matched, the hits in the list's
// order of their labels. Ok, Enter or a double-click on a hit chooses it; Cancel, Escape,
// Ctrl+W and Alt+F4 close the window; Ctrl+P prints the hits shown (print_command.h) and
// Ctrl+E exports them (exchange_commands.h), the window staying open.
//
// info.dat is read once, when the window opens; each keystroke starts a search on another
// thread and calls off the one before, whose hits are never shown.

#include <QStringListModel>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "commands/modal_form.h"
#include "find/find_contacts.h"

class QLineEdit;
class QListView;
class QLabel;

namespace tolvane {

class FindWindow : public ModalForm {
  Q_OBJECT
 public:
  // Searches `text`; the hits are labelled from `index`, which the text was read for.
  FindWindow(QWidget* owner, const ContactText& text, const ContactIndex& index);
  ~FindWindow() override;

  // The ordinal of the record chosen when the window closed with Ok; 0 for none.
  std::size_t chosen() const { return chosen_; }
  // What Ctrl+P does with the hits shown (their ordinals, in the order shown); nothing without.
  void SetPrint(std::function<void(const std::vector<std::size_t>& hits)> print) { print_ = std::move(print); }
  // What Ctrl+E does with them.
  void SetExport(std::function<void(const std::vector<std::size_t>& hits)> exporter) { export_ = std::move(exporter); }
  // Whether the hits of the text as it is now have yet to be shown.
  bool searching() const { return shown_ != generation_; }

 public slots:
  void SpeedButton1Click();  // Ok: the current hit
  void SpeedButton2Click();  // Cancel

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Search(const QString& query);
  void Show(std::uint64_t generation, const FindResult& result, bool queried);
  void StopSearch();

  const ContactText& text_;
  const ContactIndex& index_;
  QLineEdit* query_;
  QListView* hits_;
  QLabel* summary_;
  QStringListModel model_;
  std::vector<std::size_t> ordinals_;  // of the hits, row by row
  std::size_t chosen_ = 0;
  std::uint64_t generation_ = 0;  // of the text typed last
  std::uint64_t shown_ = 0;       // of the hits in the list
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::function<void(const std::vector<std::size_t>&)> print_, export_;
};

// Reads info.dat, shows the Find window, and gives the ordinal of the record chosen, 0 when
// none was. A file changed since the list was loaded raises IndexMismatch before the window
// opens (the list is then loaded again, as after View); besides, FileError and FolderBusy.
std::size_t FindCommand(const CommandContext& c);

}  // namespace tolvane
