#include "commands/find_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <memory>

#include "commands/ansi_text.h"
#include "commands/entry_dialogs.h"
#include "commands/field_captions.h"
#include "commands/print_command.h"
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

// "Label — Caption: value", as a row of the hits shows it.
QString HitText(const FindHit& hit, std::string_view label) {
  return FromAnsi(label) + QStringLiteral(" \u2014 ") + FieldCaptions(hit.kind)[static_cast<int>(hit.field)] +
         QStringLiteral(": ") + FromAnsi(hit.value);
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
  for (const FindHit& hit : hits) {
    rows << HitText(hit, index_.table().Label(hit.k));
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
  return window.exec() == QDialog::Accepted ? window.chosen() : 0;
}

}  // namespace tolvane
