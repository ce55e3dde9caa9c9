#include "commands/print_command.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardItemModel>
#include <QToolBar>
#include <optional>

#include "commands/phone_list_pages.h"
#include "contacts/record_blocks.h"

namespace tolvane {
namespace {

// The records of `text` by ordinal; none at 0 and for a record of no known kind.
std::vector<std::optional<Record>> RecordsOf(const ContactText& text) {
  std::vector<std::optional<Record>> records(1);
  ForEachRecord(text.bytes(), [&](char, const Record* record) {
    records.push_back(record ? std::optional<Record>(*record) : std::nullopt);
  });
  return records;
}

enum Choice { kAll, kSelected, kHits };

}  // namespace

void ShowPrintPreview(QWidget* owner, const ContactFiles& files, const ContactText& text,
                      const ContactIndex& index, const PrintEntries& entries) {
  const std::vector<std::optional<Record>> records = RecordsOf(text);
  const std::string book = BookName(files), date = Today();
  std::vector<char> hit(records.size(), 0);
  if (entries.hits)
    for (std::size_t k : *entries.hits)
      if (k < hit.size()) hit[k] = 1;

  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(book));
  SetListMargins(printer);
  QPrintPreviewDialog preview(&printer, owner);
  preview.setObjectName(QStringLiteral("PrintPreview"));

  auto* choice = new QComboBox(&preview);
  choice->setObjectName(QStringLiteral("PrintEntries"));
  choice->setAccessibleName(QStringLiteral("Entries"));
  choice->addItems({kPrintAll, kPrintSelected, kPrintHits});
  auto* items = static_cast<QStandardItemModel*>(choice->model());
  items->item(kSelected)->setEnabled(entries.selected != 0);
  items->item(kHits)->setEnabled(entries.hits != nullptr);
  choice->setCurrentIndex(entries.hits ? kHits : kAll);
  if (auto* tools = preview.findChild<QToolBar*>()) {
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("Entries: "), tools));
    tools->addWidget(choice);
  }

  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* to) {
    const int chosen = choice->currentIndex();
    const PhoneList list = MakePhoneList(book, date, index.list(), [&](std::size_t k) -> const Record* {
      if (k >= records.size() || !records[k]) return nullptr;
      if (chosen == kSelected && k != entries.selected) return nullptr;
      if (chosen == kHits && !hit[k]) return nullptr;
      return &*records[k];
    });
    PaintPhoneList(list, *to);
  });
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
    QObject::connect(choice, &QComboBox::currentIndexChanged, pages, &QPrintPreviewWidget::updatePreview);
  preview.exec();
}

void PrintCommand(const CommandContext& c) {
  const ContactText text(c.files);
  ShowPrintPreview(c.owner, c.files, text, c.index, {c.index.FindOrdinal(c.selected), nullptr});
}

}  // namespace tolvane
