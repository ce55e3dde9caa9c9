// Merge Duplicates from the main window's list: the groups and their values side by side,
// Merge of the chosen group as one change with info.bak the file before it, the list
// following; Close merging nothing; a file changed under the window refused.

#include <gtest/gtest.h>

#include <QListView>
#include <QTableWidget>

#include "app/messages.h"
#include "commands/merge_duplicates.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

Record Maren(std::string last, std::string phone, std::string notes = {}) {
  Record r = MakeRecord(RecordKind::Person, {std::move(last), "Maren"}, std::move(notes));
  r.fields[12] = std::move(phone);
  return r;
}
Record Company(std::string name) { return MakeRecord(RecordKind::Company, {std::move(name)}); }

const Record kMaren = Maren("Lindqvist", "555 0100 77", "met at the fair");
const Record kMarenAgain = Maren("LINDQVIST", "555 0100 88");
const Record kBerg = Maren("Berg", "555 0100 88");  // Maren's second phone: the same person
const Record kAcme = Company("Acme"), kAcmeAgain = Company("ACME"), kOther = Company("Brightwell");

// The window's groups, and the values of the current one: its header, then row by row.
struct WindowSeen {
  QStringList groups, headers, rows;
};
ModalScript::Step Read(WindowSeen* seen) {
  return [seen](QWidget* w) {
    auto* list = w->findChild<QListView*>(QStringLiteral("Groups"));
    auto* table = w->findChild<QTableWidget*>(QStringLiteral("Values"));
    if (!list || !table) {
      ADD_FAILURE() << "not the Merge Duplicates window: " << w->objectName().toStdString();
      return;
    }
    for (int r = 0; r < list->model()->rowCount(); ++r) seen->groups << list->model()->index(r, 0).data().toString();
    for (int c = 0; c < table->columnCount(); ++c) seen->headers << table->horizontalHeaderItem(c)->text();
    for (int r = 0; r < table->rowCount(); ++r) {
      QStringList cells{table->verticalHeaderItem(r)->text()};
      for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
      seen->rows << cells.join(QStringLiteral(" | "));
    }
  };
}
ModalScript::Step ReadAndPress(WindowSeen* seen, const char* button) {
  return [seen, button](QWidget* w) {
    Read(seen)(w);
    ClickButton(w, button);
  };
}

class MergeDuplicates : public FormTest {};

TEST_F(MergeDuplicates, MergeMakesTheGroupOneEntryInOneChange) {
  const std::string before = RecordBytes(kMaren) + RecordBytes(kOther) + RecordBytes(kMarenAgain) + RecordBytes(kBerg);
  Open(before);
  WindowSeen seen;
  Answer().Then(ReadAndPress(&seen, "SpeedButton1"));
  form->MergeDuplicatesClick();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), QStringList{QStringLiteral("duplicates1")});  // nothing left: the window stays shut
  EXPECT_EQ(seen.groups, QStringList{QStringLiteral("Lindqvist, Maren \u2014 LINDQVIST, Maren \u2014 Berg, Maren")});
  EXPECT_EQ(seen.headers, (QStringList{"Lindqvist, Maren", "LINDQVIST, Maren", "Berg, Maren"}));
  ASSERT_EQ(seen.rows.size(), 4);  // the fields any of them fills, and the notes
  EXPECT_EQ(seen.rows[0].section(QStringLiteral(" | "), 1), QStringLiteral("Lindqvist | LINDQVIST | Berg"));
  EXPECT_EQ(seen.rows[2].section(QStringLiteral(" | "), 1), QStringLiteral("555 0100 77 | 555 0100 88 | 555 0100 88"));
  EXPECT_EQ(seen.rows[3].section(QStringLiteral(" | "), 1), QStringLiteral("met at the fair |  | "));

  const Record merged = Maren("Lindqvist", "555 0100 77",
                              "met at the fair\r\nLast name: LINDQVIST\r\nPhone: 555 0100 88\r\nLast name: Berg");
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(merged) + RecordBytes(kOther));
  EXPECT_EQ(dir.Read("info.bak"), before);
  EXPECT_EQ(Rows(), (QStringList{"Brightwell", "Lindqvist, Maren"}));
  // The merge is one change of the window's history: undone, the three are back in their places.
  form->UndoClick();
  EXPECT_EQ(dir.Read("info.dat"), before);
  EXPECT_EQ(Rows().size(), 4);
}

TEST_F(MergeDuplicates, EachMergeOpensTheWindowAgainOnWhatIsLeft) {
  const std::string before = RecordBytes(kAcme) + RecordBytes(kMaren) + RecordBytes(kAcmeAgain) + RecordBytes(kMarenAgain);
  Open(before);
  WindowSeen first, second;
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    w->findChild<QListView*>(QStringLiteral("Groups"))->setCurrentIndex(
        w->findChild<QListView*>(QStringLiteral("Groups"))->model()->index(1, 0));
    ReadAndPress(&first, "SpeedButton1")(w);
  });
  script.Then(ReadAndPress(&second, "SpeedButton2"));
  form->MergeDuplicatesClick();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(first.groups, (QStringList{"Acme \u2014 ACME", "Lindqvist, Maren \u2014 LINDQVIST, Maren"}));
  EXPECT_EQ(first.headers, (QStringList{"Lindqvist, Maren", "LINDQVIST, Maren"}));  // the current group's
  EXPECT_EQ(second.groups, QStringList{QStringLiteral("Acme \u2014 ACME")});
  EXPECT_EQ(second.rows, QStringList{QStringLiteral("Name | Acme | ACME")});
  // Only the chosen group was merged; Close merged nothing more.
  const Record maren = Maren("Lindqvist", "555 0100 77",
                             "met at the fair\r\nLast name: LINDQVIST\r\nPhone: 555 0100 88");
  EXPECT_EQ(dir.Read("info.dat"), RecordBytes(kAcme) + RecordBytes(maren) + RecordBytes(kAcmeAgain));
  EXPECT_EQ(dir.Read("info.bak"), before);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "ACME", "Lindqvist, Maren"}));
}

TEST_F(MergeDuplicates, CloseMergesNothing) {
  const std::string before = RecordBytes(kAcme) + RecordBytes(kAcmeAgain);
  Open(before);
  Answer().Click("SpeedButton2");
  form->MergeDuplicatesClick();
  EXPECT_EQ(Seen(), QStringList{QStringLiteral("duplicates1")});
  EXPECT_EQ(dir.Read("info.dat"), before);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.dat"}));
  EXPECT_EQ(Rows(), (QStringList{"Acme", "ACME"}));
}

TEST_F(MergeDuplicates, NoDuplicatesIsSaid) {
  Open(RecordBytes(kAcme) + RecordBytes(kMaren));
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  form->MergeDuplicatesClick();
  EXPECT_TRUE(box.shown);
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.text, QStringLiteral("No entries look like duplicates of each other."));
  EXPECT_FALSE(Seen().contains(QStringLiteral("duplicates1")));
}

TEST_F(MergeDuplicates, AFileChangedUnderTheWindowIsNotMerged) {
  Open(RecordBytes(kAcme) + RecordBytes(kAcmeAgain));
  const std::string changed = RecordBytes(kAcme) + RecordBytes(kAcmeAgain) + RecordBytes(kOther);
  BoxSeen box;
  ModalScript& script = Answer();
  script.Then([&](QWidget* w) {
    dir.Write("info.dat", changed);  // another program's change while the window is open
    ClickButton(w, "SpeedButton1");
  });
  script.Then(ReadBox(&box));
  form->MergeDuplicatesClick();
  ExpectErrorBox(box, ChangedOutsideText());
  EXPECT_EQ(dir.Read("info.dat"), changed);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.dat"}));
  EXPECT_EQ(Rows(), (QStringList{"Acme", "ACME", "Brightwell"}));  // loaded again
}

}  // namespace
}  // namespace tolvane
