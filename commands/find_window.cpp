#include "commands/find_window.h"

#include <QAction>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "commands/ansi_text.h"
#include "commands/entry_dialogs.h"
#include "commands/exchange_commands.h"
#include "commands/field_captions.h"
#include "commands/message_box.h"
#include "commands/print_command.h"
#include "find/hit_excerpt.h"
#include "text/error_messages.h"
#include "text/messages.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 561, 281},
    {ControlType::Label, "Label1", 16, 18, 0, 17, "Find:", kTextFont},
    {ControlType::Edit, "FindText", 64, 16, 497, 21, "", kTextFont},
    {ControlType::List, "Hits", 16, 48, 545, 209, "Contacts found", kTextFont},
    {ControlType::Label, "Summary", 16, 264, 545, 17, "", kTextFont},
    {ControlType::Button, "SpeedButton1", 96, 300, 145, 41, "Ok", kButtonFont, Glyph::Ok},
    {ControlType::Button, "SpeedButton2", 336, 300, 145, 41, "Cancel", kButtonFont, Glyph::Cancel},
};

// "Label — Caption: value", as a row of the hits shows it, in `width` pixels of `metrics`:
// of a value too long for the row, the words around the match.
QString HitText(const FindHit& hit, std::string_view label, const QFontMetrics& metrics, int width) {
  const QString head = FromAnsi(label) + QStringLiteral(" \u2014 ") +
                       FieldCaptions(hit.kind)[static_cast<int>(hit.field)] + QStringLiteral(": ");
  const int room = width - metrics.horizontalAdvance(head);
  std::size_t chars = static_cast<std::size_t>(std::max(room, 0) / std::max(metrics.averageCharWidth(), 1));
  QString value = FromAnsi(HitExcerpt(hit, chars));
  // The average is a guess: fewer characters until the excerpt fits.
  while (chars > 3 && metrics.horizontalAdvance(value) > room) {
    chars -= std::max<std::size_t>(chars / 8, 1);
    value = FromAnsi(HitExcerpt(hit, chars));
  }
  return head + value;
}

}  // namespace

FindWindow::FindWindow(QWidget* owner, const ContactText& text, const ContactIndex& index)
    : ModalForm(owner, {"find1", "Find", 577, 349, {Face::SansSerif, 11}}, kControls),
      text_(text),
      index_(index),
      query_(Control<QLineEdit>(this, "FindText")),
      hits_(Control<QListView>(this, "Hits")),
      summary_(Control<QLabel>(this, "Summary")) {
  hits_->setModel(&model_);
  hits_->setSelectionMode(QAbstractItemView::SingleSelection);
  hits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  hits_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hits_->setTextElideMode(Qt::ElideRight);
  hits_->setUniformItemSizes(true);
  // The count has no accessible name of its own: a screen reader reads its text, and Qt tells
  // it of each new text.
  Control<QWidget>(this, "SpeedButton1")->setEnabled(false);
  OnClick("SpeedButton1", &FindWindow::SpeedButton1Click);
  OnClick("SpeedButton2", &FindWindow::SpeedButton2Click);
  connect(query_, &QLineEdit::textChanged, this, &FindWindow::Search);
  connect(hits_, &QListView::doubleClicked, this, &FindWindow::SpeedButton1Click);
  query_->installEventFilter(this);  // the arrows there move through the hits
  query_->setFocus();
  auto* print = new QAction(this);
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(print, &QAction::triggered, this, [this] {
    if (print_) print_(ordinals_);
  });
  addAction(print);
  auto* exporter = new QAction(this);
  exporter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(exporter, &QAction::triggered, this, [this] {
    if (export_) export_(ordinals_);
  });
  addAction(exporter);
}

FindWindow::~FindWindow() { StopSearch(); }

void FindWindow::StopSearch() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  stop_ = false;
}

void FindWindow::Search(const QString& query) {
  StopSearch();
  const std::uint64_t generation = ++generation_;
  const std::optional<std::string> bytes = ToAnsi(query);
  // A character that Windows-1252 lacks is in no record.
  if (query.isEmpty() || !bytes) {
    Show(generation, {}, !query.isEmpty());
    return;
  }
  worker_ = std::thread([this, generation, bytes = *bytes] {
    auto result = std::make_shared<FindResult>(FindContacts(text_, bytes, kFindCap, &stop_));
    if (result->stopped) return;
    QMetaObject::invokeMethod(
        this, [this, generation, result] { Show(generation, *result, true); }, Qt::QueuedConnection);
  });
}

void FindWindow::Show(std::uint64_t generation, const FindResult& result, bool queried) {
  if (generation != generation_) return;  // the text has changed since
  shown_ = generation;
  QStringList rows;
  ordinals_.clear();
  std::vector<FindHit> hits = result.hits;
  SortInListOrder(hits, index_.table());
  // The row's room: the list's, less the item's margins on either side.
  const int width = hits_->viewport()->width() - 2 * (hits_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  for (const FindHit& hit : hits) {
    rows << HitText(hit, index_.table().Label(hit.k), hits_->fontMetrics(), width);
    ordinals_.push_back(hit.k);
  }
  model_.setStringList(rows);
  if (!rows.isEmpty())
    hits_->selectionModel()->setCurrentIndex(model_.index(0), QItemSelectionModel::ClearAndSelect);
  Control<QWidget>(this, "SpeedButton1")->setEnabled(!rows.isEmpty());
  summary_->setText(QString::fromStdString(FindSummaryMessage(queried, result.hits.size(), result.more)));
}

void FindWindow::SpeedButton1Click() {
  const QModelIndex current = hits_->currentIndex();
  if (!current.isValid()) return;
  chosen_ = ordinals_[static_cast<std::size_t>(current.row())];
  accept();
}

void FindWindow::SpeedButton2Click() { reject(); }

void FindWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      SpeedButton1Click();
      return;
    case Qt::Key_Escape: reject(); return;
    default: break;
  }
  ModalForm::keyPressEvent(event);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == query_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        QCoreApplication::sendEvent(hits_, event);
        return true;
      default: break;
    }
  }
  return ModalForm::eventFilter(watched, event);
}

std::size_t FindCommand(const CommandContext& c) {
  const ContactText text(c.files);
  FindWindow window(c.owner, text, c.index);
  const std::size_t selected = c.index.FindOrdinal(c.selected);
  window.SetPrint([&](const std::vector<std::size_t>& hits) {
    ShowPrintPreview(&window, c.files, text, c.index, {selected, &hits});
  });
  window.SetExport([&](const std::vector<std::size_t>& hits) {
    // The window stays open: an error is told over it, in the words the main window's Export
    // uses.
    try {
      ExportEntries(&window, c.files, &text, c.index, {selected, &hits});
    } catch (...) {
      const Audience told{.namesFiles = true, .changing = true};
      ShowMessageBox(&window, QMessageBox::Critical, QString::fromStdString(MessageFor(std::current_exception(), told)));
    }
  });
  return window.exec() == QDialog::Accepted ? window.chosen() : 0;
}

}  // namespace tolvane
