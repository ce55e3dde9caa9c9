#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "commands/merge_duplicates.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

// The width a control needs to show its whole text in its font: the text itself, plus the
// glyph or the option's indicator in front of it.
int WidthNeeded(const QWidget* control, const QString& text) {
  int width = control->fontMetrics().horizontalAdvance(text);
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    if (qobject_cast<const QRadioButton*>(control)) {
      QStyleOptionButton option;
      option.initFrom(button);
      width += control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, button) +
               control->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, button);
    }
  }
  return width;
}

// Every label and button of `window` shows its whole text, whatever font stands in for the
// windows' fonts and at whatever scale factor the program runs (QT_SCALE_FACTOR).
void ExpectTextFits(const QWidget& window) {
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      if (!label->pixmap().isNull()) continue;
      text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      text = button->text();
    } else {
      continue;
    }
    if (text.isEmpty()) continue;
    const QString where = window.objectName() + "/" + control->objectName() + ": " + text;
    EXPECT_LE(WidthNeeded(control, text), control->width()) << where.toStdString();
    EXPECT_LE(control->fontMetrics().height(), control->height()) << where.toStdString();
  }
}

TEST(TextFits, InEveryWindow) {
  testing::TempDir dir;
  ContactFiles files(dir.path());
  // Long but ordinary values, in the information windows' value labels.
  auto filled = [](RecordKind kind) {
    Record r{kind, std::vector<std::string>(Kind(kind).fields.size(), "Wellington-Smythe"), "notes"};
    return r;
  };
  ContactIndex index;  // two Companies that look like one, for Merge Duplicates
  index.BeginLoad();
  for (const char* label : {"Wellington-Smythe", "WELLINGTON-SMYTHE"}) index.Loaded(label);
  index.EndLoad();
  const std::vector<std::optional<Record>> twins(2, filled(RecordKind::Company));
  const std::vector<std::vector<std::size_t>> groups = {{1, 2}};
  const std::vector<std::function<std::unique_ptr<QWidget>()>> windows = {
      [&] { return std::make_unique<TForm1>(files); },
      [] { return std::make_unique<Taddwhat>(nullptr); },
      [] { return std::make_unique<Tadd>(nullptr); },
      [] { return std::make_unique<Tadd2>(nullptr); },
      [] { return std::make_unique<Tadd3>(nullptr); },
      [] { return std::make_unique<Tconfirm2>(nullptr); },
      [&] { return std::make_unique<Tinfo_1>(nullptr, filled(RecordKind::Person)); },
      [&] { return std::make_unique<Tinfo_2>(nullptr, filled(RecordKind::Company)); },
      [&] { return std::make_unique<Tinfo_3>(nullptr, filled(RecordKind::Site)); },
      [] { return std::make_unique<Tabout1>(nullptr); },
      [&] { return std::make_unique<MergeDuplicatesWindow>(nullptr, twins, groups, index); },
  };
  for (const auto& make : windows) {
    const std::unique_ptr<QWidget> window = make();
    window->show();
    ExpectTextFits(*window);
  }
}

}  // namespace
}  // namespace tolvane
