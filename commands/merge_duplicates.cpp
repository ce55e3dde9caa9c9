#include "commands/merge_duplicates.h"

#include <QHeaderView>
#include <QListView>
#include <QTableWidget>
#include <map>

#include "commands/ansi_text.h"
#include "commands/field_captions.h"
#include "commands/message_box.h"
#include "entries/merge_entries.h"
#include "exchange/duplicates.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 561, 361},
    {ControlType::Label, "Label1", 16, 16, 0, 17, "Entries that look like one:", kTextFont},
    {ControlType::List, "Groups", 16, 36, 545, 97, "Groups of duplicates", kTextFont},
    {ControlType::Label, "Label2", 16, 142, 545, 17,
     "Merge keeps the first entry with every value; those that differ go into its notes.", kTextFont},
    {ControlType::Button, "SpeedButton1", 96, 377, 145, 41, "Merge", kButtonFont, Glyph::Ok},
    {ControlType::Button, "SpeedButton2", 336, 377, 145, 41, "Close", kButtonFont, Glyph::Cancel},
};
constexpr int kValuesLeft = 16, kValuesTop = 164, kValuesWidth = 545, kValuesHeight = 197;

constexpr char kNoDuplicates[] = "No entries look like duplicates of each other.";

// A group as a row of the list: its entries' labels.
QString GroupText(const std::vector<std::size_t>& group, const ContactIndex& index) {
  QStringList labels;
  for (std::size_t k : group) labels << FromAnsi(index.table().Label(k));
  return labels.join(QStringLiteral(" \u2014 "));
}

QString NotesText(const std::string& notes) {
  return FromAnsi(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

MergeDuplicatesWindow::MergeDuplicatesWindow(QWidget* owner, const std::vector<std::optional<Record>>& records,
                                             const std::vector<std::vector<std::size_t>>& groups,
                                             const ContactIndex& index, std::size_t current)
    : ModalForm(owner, {"duplicates1", "Merge Duplicates", 577, 426, {Face::SansSerif, 11}}, kControls),
      records_(records),
      groups_(groups),
      index_(index),
      groupList_(Control<QListView>(this, "Groups")),
      values_(new QTableWidget(this)) {
  values_->setObjectName(QStringLiteral("Values"));
  values_->setAccessibleName(QStringLiteral("Values side by side"));
  values_->setGeometry(kValuesLeft, kValuesTop, kValuesWidth, kValuesHeight);
  values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  values_->setWordWrap(true);
  values_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  QStringList rows;
  for (const auto& group : groups_) rows << GroupText(group, index_);
  model_.setStringList(rows);
  groupList_->setModel(&model_);
  groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
  groupList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(groupList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& at) { ShowGroup(at.row()); });
  OnClick("SpeedButton1", &MergeDuplicatesWindow::SpeedButton1Click);
  OnClick("SpeedButton2", &MergeDuplicatesWindow::SpeedButton2Click);
  const auto row = static_cast<int>(std::min(current, groups_.size() - 1));
  groupList_->selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::ClearAndSelect);
  groupList_->setFocus();
}

// One column an entry, one row a field that any of them fills, the notes last.
void MergeDuplicatesWindow::ShowGroup(int row) {
  values_->clear();
  if (row < 0) return;
  const auto& group = groups_[static_cast<std::size_t>(row)];
  const RecordKind kind = records_[group.front() - 1]->kind;
  const QStringList& captions = FieldCaptions(kind);
  const std::size_t notes = Kind(kind).fields.size();
  std::vector<std::size_t> shown;  // the fields, and the notes as field `notes`
  for (std::size_t f = 0; f <= notes; ++f) {
    for (std::size_t k : group) {
      const Record& r = *records_[k - 1];
      if (!(f < notes ? r.fields[f] : r.notes).empty()) {
        shown.push_back(f);
        break;
      }
    }
  }
  values_->setColumnCount(static_cast<int>(group.size()));
  values_->setRowCount(static_cast<int>(shown.size()));
  QStringList headers, rowCaptions;
  for (std::size_t k : group) headers << FromAnsi(index_.table().Label(k));
  for (std::size_t f : shown) rowCaptions << captions[static_cast<int>(f)];
  values_->setHorizontalHeaderLabels(headers);
  values_->setVerticalHeaderLabels(rowCaptions);
  for (int c = 0; c < static_cast<int>(group.size()); ++c) {
    const Record& r = *records_[group[static_cast<std::size_t>(c)] - 1];
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
      const std::size_t f = shown[static_cast<std::size_t>(i)];
      values_->setItem(i, c, new QTableWidgetItem(f < notes ? FromAnsi(r.fields[f]) : NotesText(r.notes)));
    }
  }
  values_->resizeRowsToContents();
}

void MergeDuplicatesWindow::SpeedButton1Click() {
  const QModelIndex current = groupList_->currentIndex();
  if (!current.isValid()) return;
  chosen_ = static_cast<std::size_t>(current.row());
  accept();
}

void MergeDuplicatesWindow::SpeedButton2Click() { reject(); }

bool MergeDuplicatesCommand(const CommandContext& c) {
  bool merged = false;
  std::size_t current = 0;
  for (;;) {
    const std::vector<std::optional<Record>> records = ReadAllRecords(c.files, c.index);
    const std::vector<std::vector<std::size_t>> groups = FindDuplicates(records);
    if (groups.empty()) {
      if (!merged) ShowMessageBox(c.owner, QMessageBox::Information, QString::fromLatin1(kNoDuplicates));
      return merged;
    }
    MergeDuplicatesWindow window(c.owner, records, groups, c.index, current);
    if (window.exec() != QDialog::Accepted) return merged;
    current = window.chosen();
    std::map<std::size_t, Record> group;
    std::vector<Record> members;
    for (std::size_t k : groups[current]) {
      group.emplace(k, *records[k - 1]);
      members.push_back(*records[k - 1]);
    }
    Remember(c, MergeEntries(c.files, c.index, group, MergeRecords(members)));
    ReleaseAfterRepaint(c);
    merged = true;
  }
}

}  // namespace tolvane
