// The Find window: its hits as the user types, choosing one, which selects its entry in the main
// window's list, its keys and names, and Ctrl+F on a file that another program changed.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include "app/messages.h"
#include "commands/find_window.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;   // names the cases in test lists

Record Maren() {
  // The fields are chosen so that each search text lands in a known one: "ma" in the first name,
  // "9200" in the phone number, "the fair" in the note. "r" matches here and in Brightwell.
  Record r = MakeRecord(RecordKind::Person, {"Lindqvist", "Maren", "Mare"}, "Met at the fair");
  r.fields[12] = "+44 23 9200 0147";
  return r;
}
Record Brightwell() {
  // The empty third value holds a place open, so that "Sheffield" lands in the field that the hits
  // call City.
  return MakeRecord(RecordKind::Company, {"Brightwell Instruments", "200 Foundry Road", "", "Sheffield"});
}

// Sixty people before Brightwell and Maren in the list, so that their entries start out of
// view; none of them holds an "r".
std::string ManyAndMaren() {
  std::string bytes;
  for (int i = 0; i < 60; ++i)
    bytes += RecordBytes(MakeRecord(RecordKind::Person, {"Adams", "Ann " + std::to_string(i)}));
  // Brightwell and Maren are the 61st and 62nd entries. Searching "r" gives exactly these two
  // hits, with Brightwell first.
  return bytes + RecordBytes(Brightwell()) + RecordBytes(Maren());
}

// Sends one key press per character. The key code is 0 because the line edit inserts the event's
// text; sendEvent returns after delivery, so each character is in the field before the next is
// sent.
void Type(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
  }
}
// The event carries no text, so the key code and modifiers alone decide what happens. Use Type to
// enter characters.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// The Find window's parts, and waiting for the hits of what was typed.
struct FindParts {
  // The parts are looked up by object name, so renaming a control in the Find window leaves a null
  // pointer here. `window` is null if `w` is some other window; the main window test checks that
  // before using the parts.
  explicit FindParts(QWidget* w)
      : window(qobject_cast<FindWindow*>(w)),
        text(w->findChild<QLineEdit*>(QStringLiteral("FindText"))),
        hits(w->findChild<QListView*>(QStringLiteral("Hits"))),
        summary(w->findChild<QLabel*>(QStringLiteral("Summary"))) {}

  // The text is added to what the field already holds: "m" and then "ul" searches for "mul". To
  // start afresh, call setText on the field and then Wait.
  void TypeAndWait(const QString& typed) {
    Type(text, typed);
    Wait();
  }
  // Runs the event loop in turns of up to 5 ms until the search has ended, and gives up after 10
  // seconds so that a stuck search fails instead of hanging. A failed ASSERT leaves this function
  // alone; the calling test goes on.
  void Wait() const {
    QElapsedTimer waited;
    waited.start();
    while (window->searching() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(window->searching()) << "the search never ended";
  }
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < hits->model()->rowCount(); ++r) rows << hits->model()->index(r, 0).data().toString();
    return rows;
  }
  // With no current hit the index is invalid, and the result is an empty string.
  QString Current() const { return hits->currentIndex().data().toString(); }

  FindWindow* window;
  QLineEdit* text;
  QListView* hits;
  QLabel* summary;
};

QString ReaderName(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

const QString kMarenPhone = QStringLiteral("Lindqvist, Maren  (Mare) \u2014 Phone #: +44 23 9200 0147");

// The window on its own, over a file loaded as the main window loads it.
class FindWindowTest : public ::testing::Test {
 protected:
  // The order matters: the file must exist before LoadIndex reads it, and the index must be filled
  // before the window searches it. The window is shown so that its hits list has a real width to
  // measure, and the parts are looked up last because they point into the window.
  void Open(const std::string& bytes) {
    dir.Write("info.dat", bytes);
    LoadIndex(files, index);
    text = std::make_unique<ContactText>(files);
    window = std::make_unique<FindWindow>(nullptr, *text, index);
    window->show();
    parts = std::make_unique<FindParts>(window.get());
  }
  // Members are destroyed from the last to the first, so the window goes before the text, index
  // and files it was built over. `files` also needs `dir` to be constructed before it.
  TempDir dir;
  ContactFiles files{dir.path()};
  ContactIndex index;
  std::unique_ptr<ContactText> text;
  std::unique_ptr<FindWindow> window;
  std::unique_ptr<FindParts> parts;
};

// The count is read as its text (that a reader is told of each change the AT-SPI test sees).
TEST_F(FindWindowTest, AScreenReaderReadsTheCountAsItIsShown) {
  Open(RecordBytes(Maren()) + RecordBytes(Brightwell()));
  // The steps build on each other, so the texts searched are "m", "ma" and "maq". They cover the
  // plural, the singular and the wording for no hit.
  const std::pair<const char*, QString> steps[] = {
      {"m", QStringLiteral("2 contacts match.")},
      {"a", QStringLiteral("1 contact matches.")},  // "ma": Maren
      {"q", QStringLiteral("No contact matches.")},
  };
  for (const auto& [typed, count] : steps) {
    SCOPED_TRACE(typed);
    parts->TypeAndWait(QString::fromLatin1(typed));
    EXPECT_EQ(parts->summary->text(), count);
    EXPECT_EQ(ReaderName(parts->summary), count);
  }
}

TEST_F(FindWindowTest, TheHitsFollowWhatIsTyped) {
  Open(RecordBytes(Maren()) + RecordBytes(Brightwell()) +
       RecordBytes(MakeRecord(RecordKind::Person, {"M\xFCller", "\xC9mile"})));
  // With nothing typed there is no search to report, so the summary is empty instead of saying
  // that nothing matches.
  EXPECT_EQ(parts->Rows(), QStringList());
  EXPECT_EQ(parts->summary->text(), QString());

  parts->TypeAndWait(QStringLiteral("m"));
  // The hits are in name order, not file order, where Maren comes first. A contact has one row,
  // for the first field that matches: Müller shows the last name although "Émile" holds an "m"
  // too.
  EXPECT_EQ(parts->Rows(), (QStringList{QStringLiteral("Brightwell Instruments \u2014 Name: Brightwell Instruments"),
                                        QStringLiteral("Lindqvist, Maren  (Mare) \u2014 First Name: Maren"),
                                        QStringLiteral("M\u00fcller, \u00c9mile \u2014 Last Name: M\u00fcller")}));
  EXPECT_EQ(parts->summary->text(), QStringLiteral("3 contacts match."));
  // The first hit becomes current without any key, which is what lets Enter choose it straight
  // away.
  EXPECT_EQ(parts->Current(), parts->Rows().first());

  parts->TypeAndWait(QStringLiteral("ul"));  // "mul" finds "Müller" only
  // A plain "u" finds "ü", and the lower-case "m" finds the capital.
  EXPECT_EQ(parts->Rows(), QStringList{QStringLiteral("M\u00fcller, \u00c9mile \u2014 Last Name: M\u00fcller")});
  EXPECT_EQ(parts->summary->text(), QStringLiteral("1 contact matches."));

  parts->text->setText(QStringLiteral("SHEFF"));  // a field in the middle of a Company
  parts->Wait();
  EXPECT_EQ(parts->Rows(), QStringList{QStringLiteral("Brightwell Instruments \u2014 City: Sheffield")});

  parts->text->setText(QStringLiteral("the fair"));
  parts->Wait();
  EXPECT_EQ(parts->Rows(), QStringList{QStringLiteral(
                               "Lindqvist, Maren  (Mare) \u2014 Description/Comments/Notes: Met at the fair")});

  parts->text->setText(QStringLiteral("\u0416"));  // in no record: Windows-1252 has no such letter
  parts->Wait();
  EXPECT_EQ(parts->Rows(), QStringList());
  EXPECT_EQ(parts->summary->text(), QStringLiteral("No contact matches."));
  // Without a hit there is nothing to choose, so Ok is disabled.
  EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->isEnabled());
}

// A hit deep in a long note shows the words around the match, within the row, instead of the
// note's start; a short value is shown whole.
TEST_F(FindWindowTest, AHitInALongValueShowsTheWordsAroundTheMatch) {
  std::string note = "Met at the fair";
  // The years run from 1980 to 2019, so "year 1999" occurs once, about halfway through, and
  // "tower" once, near the end. A match near the end needs a cut on the left alone.
  for (int i = 0; i < 40; ++i) note += " and again at the fair of year " + std::to_string(1980 + i);
  note += " where the tower clock was sold";
  Open(RecordBytes(MakeRecord(RecordKind::Person, {"Lund", "Ada"}, note)) + RecordBytes(Maren()));
  parts->TypeAndWait(QStringLiteral("tower"));
  ASSERT_EQ(parts->Rows().size(), 1);
  const QString row = parts->Rows().first();
  EXPECT_TRUE(row.startsWith(QStringLiteral("Lund, Ada \u2014 Description/Comments/Notes: \u2026"))) << row.toStdString();
  EXPECT_TRUE(row.contains(QStringLiteral(" the tower clock "))) << row.toStdString();
  EXPECT_TRUE(row.endsWith(QStringLiteral("was sold"))) << row.toStdString();
  // Measured in the list's own font, the row must fit the viewport, or the match could be out of
  // sight.
  EXPECT_LE(parts->hits->fontMetrics().horizontalAdvance(row), parts->hits->viewport()->width()) << row.toStdString();

  parts->text->setText(QStringLiteral("year 1999"));  // in the middle: cut on both sides
  parts->Wait();
  ASSERT_EQ(parts->Rows().size(), 1);
  const QString middle = parts->Rows().first();
  EXPECT_TRUE(middle.contains(QStringLiteral("year 1999"))) << middle.toStdString();
  EXPECT_TRUE(middle.endsWith(QStringLiteral("\u2026"))) << middle.toStdString();
  EXPECT_TRUE(middle.contains(QStringLiteral("Notes: \u2026"))) << middle.toStdString();
  EXPECT_LE(parts->hits->fontMetrics().horizontalAdvance(middle), parts->hits->viewport()->width());

  parts->text->setText(QStringLiteral("9200"));
  parts->Wait();
  EXPECT_EQ(parts->Rows(), QStringList{kMarenPhone});
}

TEST_F(FindWindowTest, OnlyTheHitsOfTheLastTextAreShown) {
  Open(ManyAndMaren());
  // Each keystroke starts a search and calls off the one before, without waiting.
  Type(parts->text, QStringLiteral("adams"));
  // Replaces "adams", which matches sixty entries. If a called-off search could still deliver its
  // hits, they would show up beside Maren's.
  parts->text->setText(QStringLiteral("9200"));
  parts->Wait();
  EXPECT_EQ(parts->Rows(), QStringList{kMarenPhone});
}

TEST_F(FindWindowTest, MoreThanTheCapIsSaid) {
  std::string bytes;
  // The `<=` writes one record more than the cap, the smallest number that must give the "More
  // than" wording.
  for (std::size_t i = 0; i <= kFindCap; ++i)
    bytes += RecordBytes(MakeRecord(RecordKind::Site, {"Site " + std::to_string(i)}));
  Open(bytes);
  parts->TypeAndWait(QStringLiteral("site"));
  // The rows stop at the cap; the summary alone tells that there are more.
  EXPECT_EQ(parts->Rows().size(), static_cast<qsizetype>(kFindCap));
  EXPECT_EQ(parts->summary->text(),
            QStringLiteral("More than 1000 contacts match. Type more to narrow the search."));
}

TEST_F(FindWindowTest, TheControlsAreNamedAndTheTextFieldHasTheFocus) {
  Open(RecordBytes(Maren()));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Find"));
  EXPECT_EQ(parts->text->accessibleName(), QStringLiteral("Find:"));
  EXPECT_EQ(parts->hits->accessibleName(), QStringLiteral("Contacts found"));
  EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("SpeedButton1"))->accessibleName(), QStringLiteral("Ok"));
  EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("SpeedButton2"))->accessibleName(), QStringLiteral("Cancel"));
  // Asks which child the window keeps the focus for, which holds even if the test's window is not
  // the active one.
  EXPECT_EQ(window->focusWidget(), parts->text);
}

// What the user does in the Find window to close it, and what the main window shows then.
struct ChooseCase {
  const char* name;
  // Runs while the Find window is open with both hits listed, and has to close it.
  std::function<void(FindParts&)> close;
  QString selected;  // the list's selected entry afterwards; empty for none
};

class FindFromTheMainWindow : public FormTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(FindFromTheMainWindow, ChoosingAHitSelectsItsEntryAndShowsIt) {
  Open(ManyAndMaren());
  // The script must be set up before Ctrl+F is pressed, because the Find window is answered while
  // that key press is still being handled.
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    FindParts parts(w);
    ASSERT_NE(parts.window, nullptr);
    parts.TypeAndWait(QStringLiteral("r"));  // Brightwell, then Maren
    ASSERT_EQ(parts.Rows().size(), 2);
    GetParam().close(parts);
    if (w->isVisible()) {
      ADD_FAILURE() << "the Find window is still open";
      // Closes a window that the case failed to close, so that the test ends with a failure
      // instead of waiting in the window for good.
      w->close();
    }
  });
  Press(form->indexList(), Qt::Key_F, Qt::ControlModifier);
  // The Find window must be the one window seen, with no message box before or after it.
  EXPECT_EQ(Seen(), QStringList{QStringLiteral("find1")});
  EXPECT_EQ(SelectedText(), GetParam().selected);
  if (!GetParam().selected.isEmpty()) {
    QListView* list = form->indexList();
    // The current entry has to move along with the selection, since the arrow keys go on from the
    // current one.
    EXPECT_EQ(list->currentIndex().row(), SelectedRow());
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()))
        << "the chosen entry was not scrolled into view";
  }
}

const QString kMaren = QStringLiteral("Lindqvist, Maren  (Mare)");

INSTANTIATE_TEST_SUITE_P(
    , FindFromTheMainWindow,
    ::testing::Values(
        ChooseCase{"DownThenEnter",
                   [](FindParts& p) {
                     // Brightwell is current at first, so one Down reaches Maren. The cases
                     // without an arrow key choose Brightwell.
                     Press(p.text, Qt::Key_Down);  // the arrows in the text field move in the hits
                     Press(p.text, Qt::Key_Return);
                   },
                   kMaren},
        ChooseCase{"Ok", [](FindParts& p) { p.window->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click(); },
                   QStringLiteral("Brightwell Instruments")},
        ChooseCase{"CtrlEnter", [](FindParts& p) { Press(p.text, Qt::Key_Return, Qt::ControlModifier); },
                   QStringLiteral("Brightwell Instruments")},
        ChooseCase{"DoubleClick",
                   [](FindParts& p) {
                     // Row 1 is not the current hit, so this case shows that the row under the
                     // mouse is chosen, not the current one.
                     const QPoint at = p.hits->visualRect(p.hits->model()->index(1, 0)).center();
                     const QPoint global = p.hits->viewport()->mapToGlobal(at);
                     // A double-click comes as press, release, double-click, release.
                     for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                     QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                       // A release event lists the buttons still held, which no longer include the
                       // one let go.
                       const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                       QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
                       QApplication::sendEvent(p.hits->viewport(), &event);
                     }
                   },
                   kMaren},
        ChooseCase{"Escape", [](FindParts& p) { Press(p.text, Qt::Key_Escape); }, QString()},
        ChooseCase{"Cancel",
                   [](FindParts& p) { p.window->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click(); },
                   QString()},
        ChooseCase{"CtrlW", [](FindParts& p) { Press(p.text, Qt::Key_W, Qt::ControlModifier); }, QString()}),
    ByName());

class FindCommandTest : public FormTest {};

TEST_F(FindCommandTest, AFileChangedOutsideIsLoadedAgainAndNotSearched) {
  Open(RecordBytes(Brightwell()));
  // Rewrites the file behind the form's back, after Open has loaded it with Brightwell alone.
  dir.Write("info.dat", RecordBytes(Brightwell()) + RecordBytes(Maren()));
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  form->FindClick();
  ExpectErrorBox(box, ChangedOutsideText(false));
  EXPECT_FALSE(Seen().contains(QStringLiteral("find1")));
  // Maren is in the list now, which shows that the file was read again and not merely reported as
  // changed.
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Brightwell Instruments"), kMaren}));
}

}  // namespace
}  // namespace tolvane
