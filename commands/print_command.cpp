#include "commands/print_command.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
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

}  // namespace

void ShowPrintPreview(QWidget* owner, const ContactFiles& files, const ContactText& text,
                      const ContactIndex& index, const ChosenEntries& entries) {
  const std::vector<std::optional<Record>> records = RecordsOf(text);
  const std::string book = BookName(files), date = Today();

  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(book));
  SetListMargins(printer);
  QPrintPreviewDialog preview(&printer, owner);
  preview.setObjectName(QStringLiteral("PrintPreview"));

  QComboBox* choice = MakeEntriesBox(&preview, entries);
  choice->setObjectName(QStringLiteral("PrintEntries"));
  if (auto* tools = preview.findChild<QToolBar*>()) {
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("Entries: "), tools));
    tools->addWidget(choice);
  }

  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* to) {
    const std::vector<char> chosen = ChosenRecords(entries, choice->currentIndex(), records.size() - 1);
    const PhoneList list = MakePhoneList(book, date, index.list(), [&](std::size_t k) -> const Record* {
      if (k >= records.size() || !records[k] || !chosen[k]) return nullptr;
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
