// Print: Ctrl+P and the list menu's "Print..." open Qt's print preview of the phone and address
// list; its "Entries" box offers the selected entry only while there is one and the Find
// window's hits only from the Find window, and what it prints is the entries chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>

#include "app/messages.h"
#include "commands/find_window.h"
#include "commands/print_command.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// 150 people, each with a town, then Brightwell and Maren: more than one page.
std::string ManyAndMaren() {
  std::string bytes;
  for (int i = 0; i < 150; ++i)
    bytes += RecordBytes(MakeRecord(RecordKind::Person, {"Adams", "Ann " + std::to_string(i), "", "", "", "",
                                                         "", "", "Aarhus"}));
  Record maren = MakeRecord(RecordKind::Person, {"Lindqvist", "Maren", "Mare", "", "", "", "Kaj 1", "",
                                                 "G\xF6teborg"});
  maren.fields[12] = "+46 31 555 0147";
  maren.fields[17] = "maren@example.se";
  return bytes + RecordBytes(MakeRecord(RecordKind::Company, {"Brightwell Instruments", "200 Foundry Road",
                                                              "", "Sheffield"})) +
         RecordBytes(maren);
}

// What the preview met showed, and the text of what it printed for each choice asked for.
struct PreviewSeen {
  bool shown = false;
  int current = -1;
  std::vector<bool> offered;  // the choices' enabled states, in the box's order
  QStringList names;
  int pages = 0;              // of the choice it opened with
  std::vector<std::pair<int, QString>> printed;  // (choice, pdftotext of its PDF)
};

// A ModalScript step for the print preview: reads it, prints each of `choices` to a PDF in
// `dir` and reads that back, then closes the preview.
ModalScript::Step ReadPreview(PreviewSeen* seen, const TempDir& dir, std::vector<int> choices = {}) {
  return [seen, &dir, choices](QWidget* w) {
    auto* preview = Met<QPrintPreviewDialog>(w, "the print preview");
    if (!preview) return;
    seen->shown = true;
    auto* box = preview->findChild<QComboBox*>(QStringLiteral("PrintEntries"));
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    if (!box || !pages) {
      ADD_FAILURE() << "the preview has no Entries box or no pages";
      w->close();
      return;
    }
    QApplication::processEvents();
    seen->current = box->currentIndex();
    seen->pages = pages->pageCount();
    auto* items = static_cast<QStandardItemModel*>(box->model());
    for (int i = 0; i < box->count(); ++i) {
      seen->offered.push_back(items->item(i)->isEnabled());
      seen->names << box->itemText(i);
    }
    for (int choice : choices) {
      box->setCurrentIndex(choice);
      const QString pdf = QString::fromStdString(dir.path()) + QStringLiteral("/printed.pdf");
      preview->printer()->setOutputFormat(QPrinter::PdfFormat);
      preview->printer()->setOutputFileName(pdf);
      pages->print();
      QProcess text;
      text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
      text.waitForFinished(20000);
      seen->printed.emplace_back(choice, QString::fromUtf8(text.readAllStandardOutput()));
    }
    preview->reject();
  };
}

enum { kAll, kSelected, kHits };
const QString kMaren = QStringLiteral("Lindqvist, Maren  (Mare)");

class PrintCommandTest : public FormTest {};

TEST_F(PrintCommandTest, CtrlPOpensThePreviewOfAllEntriesOnSeveralPages) {
  Open(ManyAndMaren());
  PreviewSeen seen;
  Answer().Then(ReadPreview(&seen, dir, {kAll}));
  Press(form->indexList(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(seen.shown) << "Ctrl+P opened no preview";
  EXPECT_EQ(seen.names, (QStringList{kAllEntries, kSelectedEntry, kFindResults}));
  EXPECT_EQ(seen.current, kAll);
  EXPECT_EQ(seen.offered, (std::vector<bool>{true, false, false}));  // nothing selected, no Find window
  EXPECT_GT(seen.pages, 1);
  ASSERT_EQ(seen.printed.size(), 1u);
  const QString& all = seen.printed[0].second;
  EXPECT_TRUE(all.contains(QStringLiteral("Adams, Ann 0"))) << all.left(400).toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Page 1 of ")));
  // The list's order: Adams, Brightwell, Lindqvist; each address below its entry.
  const qsizetype brightwell = all.indexOf(QStringLiteral("Brightwell Instruments"));
  const qsizetype maren = all.indexOf(QStringLiteral("Lindqvist, Maren (Mare)"));
  EXPECT_LT(all.lastIndexOf(QStringLiteral("Adams, Ann")), brightwell);
  EXPECT_LT(brightwell, maren);
  EXPECT_LT(brightwell, all.indexOf(QStringLiteral("200 Foundry Road, Sheffield")));
  EXPECT_TRUE(all.mid(maren).contains(QStringLiteral("+46 31 555 0147 maren@example.se")));
  EXPECT_LT(maren, all.indexOf(QStringLiteral("Kaj 1, G\u00f6teborg")));
  EXPECT_EQ(Rows().size(), 152);  // the list as it was
}

TEST_F(PrintCommandTest, TheListMenusPrintOpensThePreviewAndOffersTheSelectedEntry) {
  Open(ManyAndMaren());
  Select(kMaren);
  PreviewSeen seen;
  Answer().Then(ReadPreview(&seen, dir, {kSelected}));
  // The menu's "Print..." entry is clicked as soon as the menu shows.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("&Print...")) menu->setActiveAction(action);
    Press(menu, Qt::Key_Return);
  });
  poll.start();
  emit form->indexList()->customContextMenuRequested(QPoint(4, 4));
  ASSERT_TRUE(seen.shown) << "the menu's Print... opened no preview";
  EXPECT_EQ(seen.current, kAll);
  EXPECT_EQ(seen.offered, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(seen.printed.size(), 1u);
  const QString& one = seen.printed[0].second;
  EXPECT_TRUE(one.contains(QStringLiteral("Lindqvist, Maren (Mare)"))) << one.toStdString();
  EXPECT_FALSE(one.contains(QStringLiteral("Adams")));
  EXPECT_FALSE(one.contains(QStringLiteral("Brightwell")));
  EXPECT_TRUE(one.contains(QStringLiteral("Page 1 of 1")));
  EXPECT_EQ(SelectedText(), kMaren);  // the selection stays
}

TEST_F(PrintCommandTest, CtrlPInTheFindWindowPrintsItsHitsAndLeavesItOpen) {
  Open(ManyAndMaren());
  PreviewSeen seen;
  bool stillOpen = false;
  Answer()
      .Then([&](QWidget* w) {
        auto* find = qobject_cast<FindWindow*>(w);
        ASSERT_NE(find, nullptr);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("FindText"));
        text->setText(QStringLiteral("i"));  // Brightwell and Maren; no Adams holds an "i"
        QElapsedTimer waited;
        waited.start();
        while (find->searching() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        // From the Find window's own loop, so that the script meets the preview meanwhile.
        QTimer::singleShot(0, w, [&stillOpen, w, text] {
          Press(text, Qt::Key_P, Qt::ControlModifier);
          stillOpen = w->isVisible();
          w->close();
        });
      })
      .Then(ReadPreview(&seen, dir, {kHits, kAll}));
  Press(form->indexList(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(seen.shown) << "Ctrl+P in the Find window opened no preview";
  EXPECT_TRUE(stillOpen) << "the Find window closed";
  EXPECT_EQ(seen.current, kHits);
  EXPECT_EQ(seen.offered, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(seen.pages, 1);
  ASSERT_EQ(seen.printed.size(), 2u);
  const QString& hits = seen.printed[0].second;
  EXPECT_TRUE(hits.contains(QStringLiteral("Brightwell Instruments")));
  EXPECT_TRUE(hits.contains(QStringLiteral("Lindqvist, Maren (Mare)")));
  EXPECT_FALSE(hits.contains(QStringLiteral("Adams")));
  EXPECT_TRUE(seen.printed[1].second.contains(QStringLiteral("Adams, Ann 149")));
}

TEST_F(PrintCommandTest, AFileChangedOutsideIsLoadedAgainAndNotPrinted) {
  Open(RecordBytes(MakeRecord(RecordKind::Company, {"Brightwell Instruments"})));
  dir.Write("info.dat", ManyAndMaren());
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  form->PrintClick();
  ExpectErrorBox(box, ChangedOutsideText(false));
  EXPECT_FALSE(Seen().contains(QStringLiteral("PrintPreview")));
  EXPECT_EQ(Rows().size(), 152);
}

}  // namespace
}  // namespace tolvane
