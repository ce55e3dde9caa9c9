#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>

#include "app/main_window.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

constexpr int kInterval = 40;  // ms between keys that still belong to one search

std::string SiteBytes(const std::string& name) { return "!\xFF" "3\r\n" + name + "\r\n\r\n\r\n"; }

class TypeToFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    for (const char* name : {"banana split", "Zed", "acme", "Apple", "Acme", "Banana", "Acme", "\xC9tude"})
      bytes += SiteBytes(name);
    dir_.Write("info.dat", bytes);
    form_ = std::make_unique<TForm1>(files_);
    form_->show();
    // The list takes the focus as the window first becomes active.
    QApplication::setActiveWindow(form_.get());
    list()->setFocus();
    QApplication::processEvents();
    QApplication::setKeyboardInputInterval(kInterval);
  }

  QListView* list() const { return form_->indexList(); }
  void Type(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(list(), &press);
    }
  }
  QString SelectedText() const {
    const QModelIndexList rows = list()->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? QString() : rows.first().data().toString();
  }
  int SelectedRow() const {
    const QModelIndexList rows = list()->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  testing::TempDir dir_;
  ContactFiles files_{dir_.path()};
  std::unique_ptr<TForm1> form_;
};

TEST_F(TypeToFindTest, SelectsTheFirstEntryStartingWithWhatIsTyped) {
  // The list: acme, Acme, Acme, Apple, Banana, banana split, Étude, Zed.
  struct Case {
    QString typed;
    int row;  // selected afterwards; a letter that finds nothing leaves the selection as it was
  };
  const Case cases[] = {
      {"a", 0}, {"A", 0}, {"ACM", 0}, {"acme", 0}, {"ap", 3}, {"b", 4}, {"BANANA S", 5},
      {"banana x", 5}, {"z", 7}, {"\u00E9", 6}, {"\u00C9T", 6}, {"e", 6}, {"ET", 6}, {"q", -1},
      {"\u0100", -1},
  };
  for (const Case& c : cases) {
    QThread::msleep(2 * kInterval);  // each case is a new search
    list()->selectionModel()->clear();
    Type(c.typed);
    EXPECT_EQ(SelectedRow(), c.row) << c.typed.toStdString();
  }
}

TEST_F(TypeToFindTest, APauseStartsANewSearchAndNoMatchKeepsTheSelection) {
  Type("ba");
  EXPECT_EQ(SelectedText(), "Banana");
  Type("q");  // "baq" matches nothing
  EXPECT_EQ(SelectedText(), "Banana");
  QThread::msleep(2 * kInterval);
  Type("z");
  EXPECT_EQ(SelectedText(), "Zed");
}

TEST_F(TypeToFindTest, TheEntryFoundIsTheOneViewShows) {
  Type("ap");
  testing::ModalScript script;
  QString shown;
  script.Then([&](QWidget* w) {
    shown = w->findChild<QLabel*>("name")->text();
    w->close();
  });
  form_->SpeedButton4Click();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(shown, "Apple.");
}

}  // namespace
}  // namespace tolvane
