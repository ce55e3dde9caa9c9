#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "app/error_box.h"
#include "app/messages.h"
#include "app/type_to_find.h"
#include "commands/commands.h"
#include "commands/exchange_commands.h"
#include "commands/find_window.h"
#include "commands/form_layout.h"
#include "commands/print_command.h"
#include "commands/merge_duplicates.h"
#include "commands/sync_commands.h"
#include "commands/undo_commands.h"
#include "index/load_index.h"
#include "sync/sync_state.h"
#include "text/messages.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Picture, "Image1", 0, 0, 561, 241},
    {ControlType::Button, "SpeedButton1", 440, 24, 113, 33, "Add", {Face::Serif, 19}, Glyph::None,
     "Add A Record To The Index"},
    {ControlType::Button, "SpeedButton2", 440, 56, 113, 33, "Delete", kButtonFont, Glyph::None,
     "Delete A Record From The Index"},
    {ControlType::Button, "SpeedButton3", 440, 88, 113, 33, "Edit", kButtonFont, Glyph::None,
     "Edit A Record From The Index"},
    {ControlType::Button, "SpeedButton4", 440, 120, 113, 33, "View", kButtonFont, Glyph::None,
     "View A Record From The Index"},
    {ControlType::Button, "SpeedButton5", 440, 152, 113, 33, "About", kButtonFont, Glyph::None,
     "About Tolvane"},
    {ControlType::List, "index1", 8, 8, 417, 225, "Contacts", {Face::SansSerif, 13}},
    {ControlType::Button, "SpeedButton6", 440, 184, 113, 33, "Exit", kButtonFont, Glyph::None,
     "Exit The Program"},
};

constexpr int kRowHeight = 16;

// Every row of the list is one line of the same height.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
  }
};

}  // namespace

TForm1::TForm1(ContactFiles& files, QWidget* parent)
    : QWidget(parent, Qt::Window), files_(files), model_(index_) {
  SetUpForm(this, {"Form1", kProgramName, 561, 241, {Face::SansSerif, 11}});
  BuildControls(this, kControls);
  setCursor(Qt::ArrowCursor);

  index1_ = Control<QListView>(this, "index1");
  index1_->setModel(&model_);
  index1_->setItemDelegate(new RowDelegate(index1_));
  // One row's size stands for all: a million rows are laid out without measuring each. The
  // layout is made in one pass, not in batches between events: a click on a row while later
  // batches were still being laid out could be lost.
  index1_->setUniformItemSizes(true);
  index1_->setSelectionMode(QAbstractItemView::SingleSelection);
  index1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  index1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  index1_->setTextElideMode(Qt::ElideRight);
  index1_->installEventFilter(this);
  index1_->viewport()->installEventFilter(this);
  new TypeToFind(index1_, index_);
  connect(index1_, &QListView::doubleClicked, this, &TForm1::SpeedButton4Click);

  const std::pair<const char*, void (TForm1::*)()> clicks[] = {
      {"SpeedButton1", &TForm1::SpeedButton1Click}, {"SpeedButton2", &TForm1::SpeedButton2Click},
      {"SpeedButton3", &TForm1::SpeedButton3Click}, {"SpeedButton4", &TForm1::SpeedButton4Click},
      {"SpeedButton5", &TForm1::SpeedButton5Click}, {"SpeedButton6", &TForm1::SpeedButton6Click},
  };
  for (const auto& [name, slot] : clicks)
    connect(Control<QPushButton>(this, name), &QPushButton::clicked, this, slot);

  AddListMenu();
  AddCommandKeys();
  FormCreate();
}

QAction* TForm1::AddKeys(const QList<QKeySequence>& keys, void (TForm1::*slot)(), const QString& text) {
  auto* action = new QAction(text, this);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, slot);
  addAction(action);  // the keys work wherever the focus is in the window
  return action;
}

void TForm1::AddListMenu() {
  QAction* sync = nullptr;
  QList<QAction*> items = {  // made in this order, the order of the window's actions
      AddKeys({QKeySequence(Qt::CTRL | Qt::Key_I)}, &TForm1::ImportClick, QStringLiteral("&Import...")),
      AddKeys({QKeySequence(Qt::CTRL | Qt::Key_E)}, &TForm1::ExportClick, QStringLiteral("&Export...")),
      AddKeys({QKeySequence(Qt::CTRL | Qt::Key_F)}, &TForm1::FindClick, QStringLiteral("&Find...")),
      sync = AddKeys({QKeySequence(Qt::Key_F5)}, &TForm1::SyncClick, QStringLiteral("&Sync...")),
      AddKeys({QKeySequence(Qt::CTRL | Qt::Key_P)}, &TForm1::PrintClick, QStringLiteral("&Print...")),
      AddKeys({}, &TForm1::MergeDuplicatesClick, QStringLiteral("Merge &Duplicates...")),
  };
  // Shown only once sync is set up, below Sync.
  syncSettings_ = AddKeys({}, &TForm1::SyncSettingsClick, QStringLiteral("Sync se&ttings..."));
  items.insert(items.indexOf(sync) + 1, syncSettings_);
  undo_ = AddKeys({QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TForm1::UndoClick);
  redo_ = AddKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, &TForm1::RedoClick);
  ShowHistory();
  // One menu for the window's life: a screen reader knows its entries by the menu they are in,
  // and those of a menu made anew each time would be lost to it after the first.
  listMenu_ = new QMenu(this);
  listMenu_->setObjectName(QStringLiteral("ListMenu"));
  listMenu_->addActions(items);  // not the window's other keys, which have no menu entry
  listMenu_->addSeparator();
  listMenu_->addActions({undo_, redo_});
  // Each entry shows its keys beside it, whatever the desktop's style says of context menus.
  for (QAction* action : listMenu_->actions()) action->setShortcutVisibleInContextMenu(true);
  index1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(index1_, &QWidget::customContextMenuRequested, this, &TForm1::ShowListMenu);
}

void TForm1::ShowListMenu(const QPoint& at) {
  syncSettings_->setVisible(SyncIsSetUp());
  listMenu_->exec(index1_->viewport()->mapToGlobal(at));
}

QPoint TForm1::SelectedRowCorner() const {
  const QModelIndex current = index1_->currentIndex();
  if (!current.isValid()) return {0, 0};
  const QRect row = index1_->visualRect(current);
  return row.isValid() ? row.bottomLeft() : QPoint(0, 0);
}

bool TForm1::OpensListMenu(QObject* watched, QEvent* event) {
  if (watched != index1_) return false;
  if (event->type() == QEvent::ContextMenu) {  // the Menu key, where the window system tells it
    auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() != QContextMenuEvent::Keyboard) return false;
  } else if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) return false;
  } else {
    return false;
  }
  event->accept();
  ShowListMenu(SelectedRowCorner());
  return true;
}

void TForm1::ShowHistory() {
  // An '&' of a label is shown as itself, not taken for a mnemonic.
  undo_->setText(UndoText(history_).replace(QLatin1Char('&'), QStringLiteral("&&")));
  redo_->setText(RedoText(history_).replace(QLatin1Char('&'), QStringLiteral("&&")));
  undo_->setEnabled(history_.NextUndo() != nullptr);
  redo_->setEnabled(history_.NextRedo() != nullptr);
}

void TForm1::AddCommandKeys() {
  const std::pair<QList<QKeySequence>, void (TForm1::*)()> keys[] = {
      {{QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_Insert)}, &TForm1::SpeedButton1Click},
      {{QKeySequence(Qt::Key_Delete)}, &TForm1::SpeedButton2Click},
      {{QKeySequence(Qt::Key_F2)}, &TForm1::SpeedButton3Click},
      {{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
       &TForm1::SpeedButton4Click},
      {{QKeySequence(Qt::Key_F1)}, &TForm1::SpeedButton5Click},
      {{QKeySequence(Qt::CTRL | Qt::Key_Q)}, &TForm1::SpeedButton6Click},
  };
  for (const auto& [sequences, slot] : keys) AddKeys(sequences, slot);
}

void TForm1::FormCreate() { Load(); }

bool TForm1::Load() {
  bool whole = false;
  try {
    LoadIndex(files_, index_);
    whole = true;
  } catch (...) {
    ShowErrorBox(this, ErrorText(std::current_exception(), {}));
  }
  ShowNotices();
  return whole;
}

void TForm1::ShowNotices() {
  for (const Notice& notice : files_.TakeNotices()) ShowErrorBox(this, NoticeText(notice));
}

int TForm1::Selected() const {
  const QModelIndexList rows = index1_->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TForm1::SelectRecord(std::size_t k) {
  const std::size_t pos = index_.list().PositionOf(k);
  if (pos >= index_.list().Count()) return;
  const QModelIndex row = model_.index(static_cast<int>(pos));
  index1_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  index1_->scrollTo(row);
}

template <typename Command>
void TForm1::Run(Command command, bool changes, bool namesFiles) {
  if (autoSync_) autoSync_->Settle();  // a sync writing now ends first
  const FileStamp seen = files_.seen;
  ++running_;
  try {
    if (command(CommandContext{this, files_, index_, Selected(), &history_}))
      index1_->selectionModel()->clear();  // the selected entry is gone
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    const Audience told{.namesFiles = namesFiles, .changing = changes, .reloaded = true};
    switch (KindOf(error)) {
      case ErrorKind::File:
      case ErrorKind::OwnFile:
      case ErrorKind::NoContact:
      case ErrorKind::FolderBusy:  // nothing was changed: the list still mirrors the file
        ShowErrorBox(this, ErrorText(error, told));
        break;
      case ErrorKind::ChangedOutside:  // the list is loaded again before the box says so
        if (Load()) ShowErrorBox(this, ErrorText(error, told));
        break;
      default:
        // An error the command did not expect: every file operation undoes itself when it
        // fails, but the index may be behind the file. A load that fails tells why itself.
        files_.Abandon();
        if (Load()) ShowErrorBox(this, ErrorText(error, told));
    }
  }
  --running_;
  ShowNotices();
  ShowHistory();
  if (autoSync_) {
    if (changes && files_.seen != seen) autoSync_->Changed();
    autoSync_->MayWrite();
  }
}

// Commands that leave the selection as it was.
template <void (*Command)(const CommandContext&)>
bool KeepsSelection(const CommandContext& c) {
  Command(c);
  return false;
}

void TForm1::SpeedButton1Click() { Run(KeepsSelection<AddCommand>); }
void TForm1::SpeedButton2Click() { Run(DeleteCommand); }
void TForm1::SpeedButton3Click() { Run(EditCommand); }
void TForm1::SpeedButton4Click() { Run(KeepsSelection<ViewCommand>, false); }
void TForm1::ImportClick() { Run(KeepsSelection<ImportCommand>, true, true); }
void TForm1::ExportClick() { Run(KeepsSelection<ExportCommand>, true, true); }
void TForm1::FindClick() {
  std::size_t chosen = 0;
  Run([&chosen](const CommandContext& c) {
    chosen = FindCommand(c);
    return false;
  }, false, true);
  if (chosen) SelectRecord(chosen);
}
template <typename Command>
void TForm1::SyncByHand(void (TForm1::*again)(), Command command) {
  if (autoSync_ && autoSync_->Running()) return autoSync_->AfterRun([this, again] { (this->*again)(); });
  syncingByHand_ = true;
  Run(command, true, true);
  syncingByHand_ = false;
  if (autoSync_) autoSync_->Replan();
}

void TForm1::SyncClick() {
  SyncByHand(&TForm1::SyncClick, [this](const CommandContext& c) { return SyncCommand(c, sync_); });
}
void TForm1::SyncSettingsClick() {
  SyncByHand(&TForm1::SyncSettingsClick, [this](const CommandContext& c) {
    SyncSettingsCommand(c, sync_);
    return false;
  });
}

bool TForm1::SyncIsSetUp() const {
  try {
    return ReadSyncState(files_).has_value();
  } catch (...) {
    return false;  // a damaged state: Sync says what is wrong with it
  }
}

void TForm1::StartAutoSync(std::unique_ptr<SyncClock> clock, SyncRunner run) {
  AutoSyncHost host{this, files_, index_, &history_,
                    [this] {
                      return running_ > 0 || QApplication::activeModalWidget() != nullptr ||
                             QApplication::activePopupWidget() != nullptr;
                    },
                    [this] { return syncingByHand_; },
                    [this] { return index_.FindOrdinal(Selected()); },
                    [this](std::size_t k) {
                      index1_->selectionModel()->clear();
                      if (k) SelectRecord(k);
                      ShowHistory();
                    }};
  autoSync_ = std::make_unique<AutoSync>(std::move(host), sync_, std::move(clock), std::move(run));
  autoSync_->Start();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (autoSync_) autoSync_->Stop();
  QWidget::closeEvent(event);
}

void TForm1::PrintClick() { Run(KeepsSelection<PrintCommand>, false); }
void TForm1::UndoClick() { Run(UndoCommand); }
void TForm1::RedoClick() { Run(RedoCommand); }
void TForm1::MergeDuplicatesClick() { Run(MergeDuplicatesCommand); }
void TForm1::SpeedButton5Click() { Run(KeepsSelection<AboutCommand>); }
void TForm1::SpeedButton6Click() { close(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The list becoming the window's focused control starts View; the focus coming back to it
  // when the window is activated again does not. A click on a row of a window that was never
  // active gives the list the focus only after the click has selected the row, so that click
  // counts as the moment the list becomes focused.
  const bool entering =
      (watched == index1_ && event->type() == QEvent::FocusIn) ||
      (watched == index1_->viewport() && event->type() == QEvent::MouseButtonPress);
  if (entering && !listFocused_) {
    listFocused_ = true;
    SpeedButton4Click();
  }
  if (OpensListMenu(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace tolvane
