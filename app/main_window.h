#pragma once
// The main window: the index list on the background picture, and the column of buttons that
// start the commands Add, Delete, Edit, View, About and Exit. Once sync is set up it also syncs
// by itself (auto_sync.h), which it only wires: it tells it of each change and of each command's
// end, and says whether a command runs.

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QWidget>

#include "app/auto_sync.h"
#include "app/index_model.h"
#include "commands/sync_commands.h"
#include "contacts/contact_files.h"
#include "entries/undo_history.h"
#include "index/contact_index.h"

namespace tolvane {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Creates the window and loads the index from `files` (FormCreate).
  explicit TForm1(ContactFiles& files, QWidget* parent = nullptr);

  const ContactIndex& index() const { return index_; }
  QListView* indexList() const { return index1_; }

 public slots:
  void SpeedButton1Click();  // Add
  void FormCreate();         // runs the start-up load
  void SpeedButton2Click();  // Delete
  void SpeedButton3Click();  // Edit
  void SpeedButton4Click();  // View
  void SpeedButton6Click();  // Exit
  void SpeedButton5Click();  // About
  void ImportClick();        // the list's menu, Ctrl+I
  void ExportClick();        // the list's menu, Ctrl+E
  void FindClick();          // the list's menu, Ctrl+F
  void SyncClick();          // the list's menu, F5
  void SyncSettingsClick();  // the list's menu, once sync is set up
  void PrintClick();         // the list's menu, Ctrl+P
  void UndoClick();          // the list's menu, Ctrl+Z
  void RedoClick();          // the list's menu, Ctrl+Shift+Z
  void MergeDuplicatesClick();  // the list's menu

  // What Sync talks to: the tests give a scripted server and password store.
  void SetSyncServices(SyncServices services) { sync_ = std::move(services); }
 public:
  // Syncs by itself from now on (auto_sync.h), through the services set by then; the tests
  // give a clock of their own, and may wrap the sync.
  void StartAutoSync(std::unique_ptr<SyncClock> clock = EventLoopClock(), SyncRunner run = {});
  const AutoSync* autoSync() const { return autoSync_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // no sync by itself at exit

 private:
  int Selected() const;
  // Selects the entry of record k and scrolls the list to it.
  void SelectRecord(std::size_t k);
  // Runs a command and reports what ended it: a file error, or a contact file that another
  // program changed, after which the index is loaded again.
  // `changes` is false for a command that only reads, whose message says so. `namesFiles`: a
  // file error is told in plain words with the file's name (for the windows that work on files
  // the user chose), not in the error box's own words.
  template <typename Command>
  void Run(Command command, bool changes = true, bool namesFiles = false);
  // Loads the index from the file; false, once the user has been told why, when it could not
  // be read whole.
  bool Load();
  // Tells the user of what the last command or load found besides its change.
  void ShowNotices();
  // An action of the window that runs `slot` on `keys` wherever the focus is in the window.
  QAction* AddKeys(const QList<QKeySequence>& keys, void (TForm1::*slot)(), const QString& text = {});
  // Import, Export, Find, Sync (and Sync settings... once set up), Print, Merge Duplicates, Undo
  // and Redo: in the list's right-click menu, each with its keys beside it, and on their keys
  // anywhere in the window.
  void AddListMenu();
  // Shows the list's menu at `at` in the list's viewport.
  void ShowListMenu(const QPoint& at);
  // Where the menu opens from the keyboard: below the selected row, or the list's corner.
  QPoint SelectedRowCorner() const;
  // Shift+F10 and the Menu key in the list open its menu there; true when `event` did.
  bool OpensListMenu(QObject* watched, QEvent* event);
  // Whether the folder has a sync state: Sync settings... is in the list's menu then.
  bool SyncIsSetUp() const;
  // Sync or Sync settings...: after a sync by itself under way, never beside it; the next one
  // by itself is planned from their end.
  template <typename Command>
  void SyncByHand(void (TForm1::*again)(), Command command);
  // Undo and Redo say what they would take back or make again, and are off for nothing.
  void ShowHistory();
  // The buttons' keys: Ctrl+N or Insert Add, Delete, F2 Edit, Ctrl+Enter View, F1 About,
  // Ctrl+Q Exit. They have no menu entry.
  void AddCommandKeys();

  ContactFiles& files_;
  ContactIndex index_;
  IndexModel model_;
  QListView* index1_;
  bool listFocused_ = false;  // whether the list has become the focused control yet
  SyncServices sync_;
  UndoHistory history_;  // the changes made in this window
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QMenu* listMenu_ = nullptr;  // the list's right-click menu
  QAction* syncSettings_ = nullptr;
  int running_ = 0;  // commands under way (each a modal dialog, or its file work)
  bool syncingByHand_ = false;  // Sync or Sync settings... is under way
  std::unique_ptr<AutoSync> autoSync_;
};

}  // namespace tolvane
