// The commands Add, Delete, Edit and View, driven through the main window's handlers with the
// real dialogs, on contact files of exact bytes: what each writes, what the list shows
// afterwards, what every cancel leaves alone, what a failed file call or a contact file changed
// by another program leaves behind, and the start-up load.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#include "entries/entry_operations.h"
#include "index/load_index.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"
#include "support/planted_backup.h"

namespace tolvane {
namespace {

using testing::BoxSeen;
using testing::ByName;
using testing::ClickButton;
using testing::ExpectErrorBox;
using testing::FaultyFileSystem;
using testing::FormAction;
using testing::Lines;
using testing::ModalScript;
using testing::Press;
using testing::PrintTo;
using testing::ReadBox;
using testing::ScopedFileSystem;

// The file most tests start from: a Person, a Company and a Site, with bytes of the upper half
// of Windows-1252 (the euro sign 0x80 and the undefined 0x81 among them) that must survive
// every rewrite unchanged.
const std::string kSmith = Lines({"!\xFF" "1", "Smith", "John", "Jo", "", "Johnny", "1970-01-01",
                                  "1 Main St", "4", "K\xF6ln", "", "Germany", "50667", "555-0100",
                                  "", "555-0199", "Engineer", "Acme", "john@example.org",
                                  "example.org/john", "met at", "the fair \x80 \x81"});
const std::string kAcme = Lines({"!\xFF" "2", "Acme", "", "12", "", "Texas", "", "75001", "",
                                 "555-0123", "", "info@acme.example.org", "acme.example.org", ""});
const std::string kManuals =
    Lines({"!\xFF" "3", "Manuals", "docs/index", "first line", "second line"});
const std::string kFile = kSmith + kAcme + kManuals;

const QString kSmithLabel = QStringLiteral("Smith, John  (Jo)");
const QStringList kRows = {"Acme", "Manuals", kSmithLabel};

// What an earlier Delete or Edit left in info.bak.
const std::string kOldBackup = Lines({"!\xFF" "3", "Earlier", "backup", ""});

const QString kChangedText = QStringLiteral("changed outside Tolvane");

// Field values for an entry dialog, by control name; "notes1" is the memo.
using Fill = std::vector<std::pair<const char*, QString>>;

void FillIn(QWidget* dialog, const Fill& fill) {
  for (const auto& [name, text] : fill) {
    if (auto* memo = dialog->findChild<QPlainTextEdit*>(name)) {
      memo->setPlainText(text);
    } else if (auto* edit = dialog->findChild<QLineEdit*>(name)) {
      edit->setText(text);
    } else {
      ADD_FAILURE() << dialog->objectName().toStdString() << " has no field " << name;
    }
  }
}

// A step that fills the entry dialog it meets and clicks Ok.
ModalScript::Step FillAndOk(Fill fill) {
  return [fill = std::move(fill)](QWidget* w) {
    FillIn(w, fill);
    ClickButton(w, "SpeedButton1");
  };
}

// A step that answers whatever window comes: the error box is read into `box`, an entry
// dialog gets `fill` and Ok, every other dialog and window Ok or Yes.
ModalScript::Step Respond(BoxSeen* box, Fill fill = {}) {
  return [box, fill = std::move(fill)](QWidget* w) {
    if (qobject_cast<QMessageBox*>(w)) return ReadBox(box)(w);
    if (w->objectName().startsWith("add") && w->objectName() != "addwhat") FillIn(w, fill);
    ClickButton(w, "SpeedButton1");
  };
}

void Respond(ModalScript& script, BoxSeen* box, const Fill& fill = {}) {
  for (int i = 0; i < 4; ++i) script.Then(Respond(box, fill));
}

// The texts of a window's labels, edits and memo, by object name.
using Texts = std::map<QString, QString>;

Texts TextsOf(QWidget* window, const Texts& wanted) {
  Texts got;
  for (const auto& [name, text] : wanted) {
    if (auto* label = window->findChild<QLabel*>(name)) got[name] = label->text();
    else if (auto* edit = window->findChild<QLineEdit*>(name)) got[name] = edit->text();
    else if (auto* memo = window->findChild<QPlainTextEdit*>(name)) got[name] = memo->toPlainText();
    else got[name] = QStringLiteral("<missing>");
  }
  return got;
}

// The one window a command opens for a list entry, and its texts.
struct ShownCase {
  const char* name;
  QString select;      // the entry
  const char* window;  // the window's object name
  Texts texts;         // its texts, by control name
};

class CommandTest : public testing::FormTest {
 protected:
  void SetUp() override { Open(kFile); }

  // Selects c.select and runs `command`, which must open the window c.window and no other;
  // gives the texts of c.texts that the window showed before `close` closed it.
  Texts ReadWindow(const std::function<void()>& command, const ShownCase& c,
                   const std::function<void(QWidget*)>& close) {
    Select(c.select);
    Texts shown;
    Answer().Then([&](QWidget* w) {
      shown = TextsOf(w, c.texts);
      close(w);
    });
    command();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(Seen(), QStringList{c.window});
    return shown;
  }

  std::string Dat() const { return dir.Read("info.dat"); }
  std::string Bak() const { return dir.Read("info.bak"); }
  bool HasBak() const { return dir.Exists("info.bak"); }

  // What a completed Delete or Edit leaves: both files rewritten, the list changed and no
  // entry selected.
  void ExpectRewritten(const std::string& dat, const std::string& bak, const QStringList& rows) {
    EXPECT_EQ(Dat(), dat);
    EXPECT_EQ(Bak(), bak);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
  }
};

// ---------------------------------------------------------------------------------------------
// Add

struct AddCase {
  const char* name;
  const char* option;  // the option chosen in "Add What?"
  const char* dialog;  // the entry dialog that opens
  Fill fill;
  std::string appended;
  QStringList rows;
};

const AddCase kAddCases[] = {
    {"Person",
     "RadioButton1",
     "add",
     {{"lastname1", "Baker"}, {"firstname1", "Ann"}, {"nick1", "Annie"}, {"dob1", "2 May"},
      {"ws1", "ann.example.org"}, {"notes1", "two\nlines"}},
     "!\xFF" "1\r\nBaker\r\nAnn\r\nAnnie\r\n\r\n\r\n2 May\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
     "\r\n\r\n\r\nann.example.org\r\ntwo\r\nlines\r\n",
     {"Acme", "Baker, Ann  (Annie)", "Manuals", kSmithLabel}},
    {"Company",
     "RadioButton2",
     "add2",
     {{"Name1", "Zeta Ltd"}, {"city1", QStringLiteral("M\u00FCnchen")}, {"ws1", "zeta.example.org"},
      {"notes1", QStringLiteral("5 \u20AC a month")}},
     "!\xFF" "2\r\nZeta Ltd\r\n\r\n\r\nM\xFCnchen\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
     "zeta.example.org\r\n"
     "5 \x80 a month\r\n",
     {"Acme", "Manuals", kSmithLabel, "Zeta Ltd"}},
    {"Site",
     "RadioButton3",
     "add3",
     {{"Name1", "Lexicon"}, {"Address1", "ftp://lexicon.example.org"}, {"notes1", "one"}},
     "!\xFF" "3\r\nLexicon\r\nftp://lexicon.example.org\r\none\r\n",
     {"Acme", "Lexicon", "Manuals", kSmithLabel}},
    {"EmptyPerson", "RadioButton1", "add", {},
     "!\xFF" "1\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
     "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
     {"", "Acme", "Manuals", kSmithLabel}},
    {"EmptyCompany", "RadioButton2", "add2", {},
     "!\xFF" "2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
     {"", "Acme", "Manuals", kSmithLabel}},
    {"EmptySite", "RadioButton3", "add3", {}, "!\xFF" "3\r\n\r\n\r\n\r\n",
     {"", "Acme", "Manuals", kSmithLabel}},
};

class CommandAdd : public CommandTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(CommandAdd, AppendsTheRecordAndListsItsLabelAtItsPlace) {
  const AddCase& c = GetParam();
  Select("Manuals");
  Answer()
      .Then([&](QWidget* w) {
        w->findChild<QRadioButton*>(c.option)->setChecked(true);
        ClickButton(w, "SpeedButton1");
      })
      .Then(FillAndOk(c.fill));
  form->SpeedButton1Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), (QStringList{"addwhat", c.dialog}));
  EXPECT_EQ(Dat(), kFile + c.appended);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(SelectedText(), "Manuals");  // Add neither selects the new entry nor clears the old
  EXPECT_FALSE(HasBak());
  EXPECT_EQ(form->index().LabelCount(), 4u);
}

INSTANTIATE_TEST_SUITE_P(, CommandAdd, ::testing::ValuesIn(kAddCases), ByName());

struct AddCancel {
  const char* name;
  std::function<void(ModalScript&)> answer;
  QStringList seen;
};

class CommandAddCancel : public CommandTest, public ::testing::WithParamInterface<AddCancel> {};

TEST_P(CommandAddCancel, ChangesNothing) {
  Select("Acme");
  GetParam().answer(Answer());
  form->SpeedButton1Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), GetParam().seen);  // "Add What?" does not come back
  EXPECT_EQ(Dat(), kFile);
  EXPECT_EQ(Rows(), kRows);
  EXPECT_EQ(SelectedText(), "Acme");
  EXPECT_EQ(form->index().LabelCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    , CommandAddCancel,
    ::testing::Values(
        AddCancel{"ChooserCloseBox", [](ModalScript& s) { s.CloseBox(); }, {"addwhat"}},
        AddCancel{"EntryCancel",
                  [](ModalScript& s) {
                    s.Then(Press("SpeedButton1")).Then([](QWidget* w) {
                      FillIn(w, {{"lastname1", "Typed"}});
                      ClickButton(w, "SpeedButton2");
                    });
                  },
                  {"addwhat", "add"}},
        AddCancel{"EntryCloseBox",
                  [](ModalScript& s) {
                    s.Then(Press("SpeedButton1")).Then([](QWidget* w) {
                      FillIn(w, {{"lastname1", "Typed"}});
                      w->close();
                    });
                  },
                  {"addwhat", "add"}},
        AddCancel{"SiteEntryCancel",
                  [](ModalScript& s) {
                    s.Then([](QWidget* w) {
                       w->findChild<QRadioButton*>("RadioButton3")->setChecked(true);
                       ClickButton(w, "SpeedButton1");
                     })
                        .Then(Press("SpeedButton2"));
                  },
                  {"addwhat", "add3"}}), ByName());

TEST_F(CommandTest, AddWhatOpensWithAPersonCheckedEveryTime) {
  // Whatever was chosen the time before, the chooser opens on "Add a Person".
  for (const char* chosen : {"RadioButton3", "RadioButton2", "RadioButton1"}) {
    SCOPED_TRACE(chosen);
    QStringList checked;
    Answer()
        .Then([&](QWidget* w) {
          for (auto* option : w->findChildren<QRadioButton*>())
            if (option->isChecked()) checked << option->objectName();
          w->findChild<QRadioButton*>(chosen)->setChecked(true);
          ClickButton(w, "SpeedButton1");
        })
        .Then(Press("SpeedButton2"));
    form->SpeedButton1Click();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(checked, QStringList{"RadioButton1"});
  }
  EXPECT_EQ(Dat(), kFile);
}

TEST_F(CommandTest, AddWithTheContactFileGoneReportsItAndCreatesNone) {
  std::filesystem::remove(dir / "info.dat");
  BoxSeen box;
  Answer()
      .Then(Press("SpeedButton1"))
      .Then(FillAndOk({{"lastname1", "Baker"}}))
      .Then(ReadBox(&box));
  form->SpeedButton1Click();
  ExpectErrorBox(box, "File not found.");
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_EQ(Rows(), kRows);
  EXPECT_EQ(form->index().LabelCount(), 3u);
}

TEST_F(CommandTest, AddedRecordIsListedAgainAfterARestart) {
  Answer().Then(Press("SpeedButton1")).Then(FillAndOk({{"lastname1", "Baker"}, {"nick1", "B"}}));
  form->SpeedButton1Click();
  const QStringList rows = Rows();
  ASSERT_TRUE(rows.contains("Baker  (B)"));
  OpenWindow();
  EXPECT_EQ(Rows(), rows);
}

// ---------------------------------------------------------------------------------------------
// Nothing selected

class CommandUnselected : public CommandTest, public ::testing::WithParamInterface<FormAction> {};

TEST_P(CommandUnselected, ShowsNothingAndOpensNoFile) {
  dir.Write("info.bak", kOldBackup);
  FaultyFileSystem fs;
  ScopedFileSystem scoped(&fs);
  Answer().Then(Press("SpeedButton1")).Then(Press("SpeedButton1"));
  GetParam().run(*form);
  EXPECT_TRUE(Seen().isEmpty());
  EXPECT_EQ(fs.calls(), 0);
  EXPECT_EQ(Dat(), kFile);
  EXPECT_EQ(Bak(), kOldBackup);
  EXPECT_EQ(Rows(), kRows);
}

INSTANTIATE_TEST_SUITE_P(
    , CommandUnselected,
    ::testing::Values(FormAction{"Delete", [](TForm1& f) { f.SpeedButton2Click(); }},
                      FormAction{"Edit", [](TForm1& f) { f.SpeedButton3Click(); }},
                      FormAction{"View", [](TForm1& f) { f.SpeedButton4Click(); }},
                      FormAction{"DoubleClick",
                                 [](TForm1& f) { f.indexList()->doubleClicked({}); }}),
    ByName());

// ---------------------------------------------------------------------------------------------
// Delete

struct Refusal {
  const char* name;
  bool withBackup;  // whether an info.bak exists beforehand
  bool closeBox;    // the close box instead of No
};

class CommandDeleteRefused : public CommandTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CommandDeleteRefused, ChangesNothingAndOpensNoFile) {
  const Refusal& c = GetParam();
  if (c.withBackup) dir.Write("info.bak", kOldBackup);
  Select("Manuals");
  FaultyFileSystem fs;
  ScopedFileSystem scoped(&fs);
  if (c.closeBox) Answer().CloseBox();
  else Answer().Then(Press("SpeedButton2"));
  form->SpeedButton2Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), QStringList{"confirm2"});
  EXPECT_EQ(fs.calls(), 0);
  EXPECT_EQ(Dat(), kFile);
  EXPECT_EQ(HasBak(), c.withBackup);
  if (c.withBackup) {
    EXPECT_EQ(Bak(), kOldBackup);
  }
  EXPECT_EQ(Rows(), kRows);
  EXPECT_EQ(SelectedText(), "Manuals");
}

INSTANTIATE_TEST_SUITE_P(, CommandDeleteRefused,
                         ::testing::Values(Refusal{"No", false, false},
                                           Refusal{"CloseBox", false, true},
                                           Refusal{"NoWithBackup", true, false},
                                           Refusal{"CloseBoxWithBackup", true, true}),
                         ByName());

struct DeleteCase {
  const char* name;
  std::string file;
  QString select;
  int nth;  // which of the entries with that text
  std::string after;
  QStringList rows;
};

// A second record labelled Acme, a Site, for the duplicate cases.
const std::string kAcmeSite = Lines({"!\xFF" "3", "Acme", "acme.example.net", "the other Acme"});
const std::string kBaker = Lines({"!\xFF" "1", "Baker", "", "", "", "", "", "", "", "", "", "", "",
                                  "", "", "", "", "", "", "", ""});
const std::string kDuplicates = kSmith + kAcme + kManuals + kBaker + kAcmeSite;

const DeleteCase kDeleteCases[] = {
    {"First", kFile, kSmithLabel, 0, kAcme + kManuals, {"Acme", "Manuals"}},
    {"Middle", kFile, "Acme", 0, kSmith + kManuals, {"Manuals", kSmithLabel}},
    {"Last", kFile, "Manuals", 0, kSmith + kAcme, {"Acme", kSmithLabel}},
    {"Only", kAcme, "Acme", 0, "", {}},
    {"FirstOfTwoAcmes", kDuplicates, "Acme", 0, kSmith + kManuals + kBaker + kAcmeSite,
     {"Acme", "Baker", "Manuals", kSmithLabel}},
    {"SecondOfTwoAcmes", kDuplicates, "Acme", 1, kSmith + kAcme + kManuals + kBaker,
     {"Acme", "Baker", "Manuals", kSmithLabel}},
};

class CommandDelete : public CommandTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CommandDelete, YesRewritesBothFilesAndLeavesNothingSelected) {
  const DeleteCase& c = GetParam();
  Open(c.file);
  Select(c.select, c.nth);
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton2Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), QStringList{"confirm2"});
  ExpectRewritten(c.after, c.file, c.rows);
}

INSTANTIATE_TEST_SUITE_P(, CommandDelete, ::testing::ValuesIn(kDeleteCases), ByName());

TEST_F(CommandTest, AfterDeletingTheFirstAcmeTheSecondIsReachedAtItsNewPlace) {
  Open(kDuplicates);
  Select("Acme", 0);
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton2Click();
  // The remaining Acme is the Site, now record 4: View must find it there.
  const ShownCase site = {
      "", "Acme", "info_3",
      {{"name", "Acme."}, {"address", "acme.example.net."}, {"notes1", "the other Acme"}}};
  EXPECT_EQ(ReadWindow([&] { form->SpeedButton4Click(); }, site, Press("SpeedButton1")),
            site.texts);
}

// Three Companies named Acme, their notes one, two and three, and a Beta: each Acme row opens,
// edits and deletes its own record, the first row the first in the file.
TEST_F(CommandTest, EachOfEqualEntriesOpensEditsAndDeletesItsOwnRecord) {
  const auto acme = [](const char* notes) {
    return Lines({"!\xFF" "2", "Acme", "", "", "", "", "", "", "", "", "", "", "", notes});
  };
  const std::string beta = Lines({"!\xFF" "3", "Beta", "beta.example", ""});
  Open(acme("one") + acme("two") + beta + acme("three"));
  const char* const notes[] = {"one", "two", "three"};
  for (int row = 0; row < 3; ++row) {
    Select("Acme", row);
    QString shown;
    Answer().Then([&](QWidget* w) {
      shown = TextsOf(w, {{"notes1", ""}})["notes1"];
      ClickButton(w, "SpeedButton1");
    });
    form->SpeedButton4Click();  // View
    EXPECT_EQ(shown, QString::fromLatin1(notes[row])) << "row " << row;
  }
  Select("Acme", 1);
  Answer().Then(FillAndOk({{"notes1", "two, edited"}}));
  form->SpeedButton3Click();  // Edit
  EXPECT_EQ(dir.Read("info.dat"), acme("one") + acme("two, edited") + beta + acme("three"));
  Select("Acme", 2);
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton2Click();  // Delete, Yes
  EXPECT_EQ(dir.Read("info.dat"), acme("one") + acme("two, edited") + beta);
  Select("Acme", 0);
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton2Click();
  EXPECT_EQ(dir.Read("info.dat"), acme("two, edited") + beta);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Beta"}));
}

// ---------------------------------------------------------------------------------------------
// Edit

// What the entry dialog of each record shows.

const ShownCase kStoredCases[] = {
    {"Person", kSmithLabel, "add",
     {{"lastname1", "Smith"}, {"firstname1", "John"}, {"nick1", "Jo"}, {"nick2", ""},
      {"nick3", "Johnny"}, {"dob1", "1970-01-01"}, {"address1", "1 Main St"}, {"apt1", "4"},
      {"city1", QStringLiteral("K\u00F6ln")}, {"state1", ""}, {"country1", "Germany"},
      {"zip1", "50667"}, {"phone1", "555-0100"}, {"phone2", ""}, {"fax1", "555-0199"},
      {"title1", "Engineer"}, {"company1", "Acme"}, {"email1", "john@example.org"},
      {"ws1", "example.org/john"}, {"notes1", QStringLiteral("met at\nthe fair \u20AC \u0081")}}},
    {"Company", "Acme", "add2",
     {{"Name1", "Acme"}, {"address1", ""}, {"apt1", "12"}, {"city1", ""}, {"state1", "Texas"},
      {"country1", ""}, {"zip1", "75001"}, {"phone1", ""}, {"phone2", "555-0123"}, {"fax1", ""},
      {"email1", "info@acme.example.org"}, {"ws1", "acme.example.org"}, {"notes1", ""}}},
    {"Site", "Manuals", "add3",
     {{"Name1", "Manuals"}, {"Address1", "docs/index"}, {"notes1", "first line\nsecond line"}}},
};

class CommandEdit : public CommandTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(CommandEdit, OpensTheDialogOfTheKindFilledAndCancelChangesNothing) {
  const ShownCase& c = GetParam();
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    const Texts shown = ReadWindow([&] { form->SpeedButton3Click(); }, c, [&](QWidget* w) {
      // Every field of the dialog is one that the record fills.
      EXPECT_EQ(w->findChildren<QLineEdit*>().size() + 1, c.texts.size());
      FillIn(w, {{"notes1", "typed, then dropped"}});
      if (closeBox) w->close();
      else ClickButton(w, "SpeedButton2");
    });
    EXPECT_EQ(shown, c.texts);
    EXPECT_EQ(Dat(), kFile);
    EXPECT_FALSE(HasBak());
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(SelectedText(), c.select);
  }
}

TEST_P(CommandEdit, OkWithoutChangeRewritesTheSameBytes) {
  const ShownCase& c = GetParam();
  dir.Write("info.bak", kOldBackup);
  Select(c.select);
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton3Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(Seen(), QStringList{c.window});
  ExpectRewritten(kFile, kFile, kRows);
}

INSTANTIATE_TEST_SUITE_P(, CommandEdit, ::testing::ValuesIn(kStoredCases), ByName());

// `bytes` with the first `from` replaced by `to`.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  return bytes.replace(bytes.find(from), from.size(), to);
}

struct EditCase {
  const char* name;
  std::string file;
  QString select;
  int nth;  // which of the entries with that text
  Fill fill;
  std::string after;
  QStringList rows;
  ShownCase view;  // the edited record, viewed under its new label
};

const EditCase kEditCases[] = {
    {"LastNameMovesTheEntry", kFile, kSmithLabel, 0, {{"lastname1", "Adams"}},
     Replaced(kSmith, "Smith", "Adams") + kAcme + kManuals,
     {"Acme", "Adams, John  (Jo)", "Manuals"},
     {"", "Adams, John  (Jo)", "info_1", {{"Name1", "John Adams."}}}},
    {"EmptiedNameGivesAnEmptyEntry", kFile, "Acme", 0, {{"Name1", ""}},
     kSmith + Replaced(kAcme, "\r\nAcme\r\n", "\r\n\r\n") + kManuals,
     {"", "Manuals", kSmithLabel},
     {"", "", "info_2", {{"name", "."}, {"zip", "75001."}}}},
    {"LastRecordOfTheFile", kFile, "Manuals", 0, {{"Name1", "Guides"}, {"notes1", ""}},
     kSmith + kAcme + Lines({"!\xFF" "3", "Guides", "docs/index", ""}),
     {"Acme", "Guides", kSmithLabel},
     {"", "Guides", "info_3", {{"name", "Guides."}, {"notes1", ""}}}},
    {"SecondOfTwoAcmesChangesItself", kDuplicates, "Acme", 1, {{"Name1", "Acme Corp"}},
     kSmith + kAcme + kManuals + kBaker + Replaced(kAcmeSite, "Acme", "Acme Corp"),
     {"Acme", "Acme Corp", "Baker", "Manuals", kSmithLabel},
     {"", "Acme Corp", "info_3", {{"name", "Acme Corp."}, {"address", "acme.example.net."}}}},
};

class CommandEditLabel : public CommandTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CommandEditLabel, RewritesTheRecordInPlaceAndListsItsNewLabel) {
  const EditCase& c = GetParam();
  Open(c.file);
  Select(c.select, c.nth);
  Answer().Then(FillAndOk(c.fill));
  form->SpeedButton3Click();
  EXPECT_EQ(Pending(), 0u);
  ExpectRewritten(c.after, c.file, c.rows);
  // The label table follows: the record is found again under its new label.
  EXPECT_EQ(ReadWindow([&] { form->SpeedButton4Click(); }, c.view, Press("SpeedButton1")),
            c.view.texts);
}

INSTANTIATE_TEST_SUITE_P(, CommandEditLabel, ::testing::ValuesIn(kEditCases), ByName());

// ---------------------------------------------------------------------------------------------
// View

// What the information window of each record shows.

const ShownCase kViewCases[] = {
    {"Person", kSmithLabel, "info_1",
     {{"Name1", "John Smith."}, {"aka", "Jo, Johnny."}, {"dob", "1970-01-01."},
      {"address", "1 Main St   Apt. # 4."}, {"cspc", QStringLiteral("K\u00F6ln, ?, Germany.")},
      {"zip", "50667."}, {"phone", "555-0100."}, {"fax", "555-0199."}, {"job", "Engineer."},
      {"company", "Acme."}, {"email", "john@example.org"}, {"website", "example.org/john"},
      {"notes1", QStringLiteral("met at\nthe fair \u20AC \u0081")}}},
    {"Company", "Acme", "info_2",
     {{"name", "Acme."}, {"address", "   Apt. # 12."}, {"cspc", "?, Texas, ?."}, {"zip", "75001."},
      {"phone", " or 555-0123."}, {"fax", ""}, {"email", "info@acme.example.org"},
      {"website", "acme.example.org"}, {"notes1", ""}}},
    {"Site", "Manuals", "info_3",
     {{"name", "Manuals."}, {"address", "docs/index."}, {"notes1", "first line\nsecond line"}}},
};

class CommandView : public CommandTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(CommandView, ShowsTheRecordInTheWindowOfItsKind) {
  const ShownCase& c = GetParam();
  const auto ok = Press("SpeedButton1");
  // By the View button, then by a double-click on the entry: the same window both times.
  EXPECT_EQ(ReadWindow([&] { form->SpeedButton4Click(); }, c, ok), c.texts);
  EXPECT_EQ(SelectedText(), c.select);
  QListView* list = form->indexList();
  EXPECT_EQ(ReadWindow([&] { list->doubleClicked(list->currentIndex()); }, c, ok), c.texts);
  EXPECT_EQ(SelectedText(), c.select);
  EXPECT_EQ(Dat(), kFile);
  EXPECT_FALSE(HasBak());
}

INSTANTIATE_TEST_SUITE_P(, CommandView, ::testing::ValuesIn(kViewCases), ByName());

TEST_F(CommandTest, RecordOfUnknownKindOpensNeitherViewNorEdit) {
  const std::string unknown = Lines({"!\xFF" "7", "Strange", "x"});
  Open(kAcme + unknown + kManuals);
  ASSERT_EQ(Rows(), (QStringList{"", "Acme", "Manuals"}));
  Select("");
  FaultyFileSystem fs;
  ScopedFileSystem scoped(&fs);
  Answer().Then(Press("SpeedButton1")).Then(Press("SpeedButton1"));
  form->SpeedButton4Click();
  form->SpeedButton3Click();
  EXPECT_TRUE(Seen().isEmpty());
  EXPECT_GT(fs.calls(), 0);
  EXPECT_TRUE(fs.openFds().empty());
  EXPECT_EQ(Dat(), kAcme + unknown + kManuals);
  EXPECT_FALSE(HasBak());
  EXPECT_EQ(SelectedText(), "");
  EXPECT_EQ(SelectedRow(), 0);
}

// ---------------------------------------------------------------------------------------------
// File failures: every file call of a command made to fail in turn.

struct FaultCommand {
  const char* name;
  void (TForm1::*handler)();
  bool selects;  // works on a selected entry
};

const FaultCommand kFaultCommands[] = {
    {"Add", &TForm1::SpeedButton1Click, false},
    {"Delete", &TForm1::SpeedButton2Click, true},
    {"Edit", &TForm1::SpeedButton3Click, true},
    {"View", &TForm1::SpeedButton4Click, true},
};

// The contact files the failures are tried on, and the entries the commands work on there:
// Delete, Edit (a Person, whose last name it changes) and View.
struct FaultFixture {
  const char* name;
  std::string bytes;
  std::array<const char*, 3> select;
};

const FaultFixture kFaultFixtures[] = {
    {"SeveralKinds", kFile, {"Acme", "Smith, John  (Jo)", "Manuals"}},
    {"OneRecord", kSmith, {"Smith, John  (Jo)", "Smith, John  (Jo)", "Smith, John  (Jo)"}},
    {"LastLineWithoutLineEnd", kFile.substr(0, kFile.size() - 2),
     {"Manuals", "Smith, John  (Jo)", "Manuals"}},
    {"EndOfFileMark", kFile + "\x1A" "after the mark\r\n", {"Acme", "Smith, John  (Jo)", "Acme"}},
    {"Empty", "", {nullptr, nullptr, nullptr}},
};

const char* SelectionFor(const FaultFixture& fixture, const FaultCommand& command) {
  if (!command.selects) return nullptr;
  const std::string_view name = command.name;
  return fixture.select[name == "Delete" ? 0 : name == "Edit" ? 1 : 2];
}

// What Add types, and what Edit changes: the last name.
const Fill kFaultFill = {{"lastname1", "Adams"}};

// What one run of a command left.
struct Outcome {
  BoxSeen box;
  QStringList seen;
  std::string dat, bak;
  QStringList rows;
  QString selected;
  std::vector<std::string> entries;
  std::vector<int> openFds;
  std::vector<std::string> log, targets;
  std::string failedCall;
  // The text of the typed field when the entry dialog opened again after a failed write;
  // empty when it did not. It is cancelled then.
  QString reopened;
};

struct FaultParam {
  FaultCommand command;
  testing::InjectedError error;
  const FaultFixture* fixture;
};
void PrintTo(const FaultParam& p, std::ostream* os) {
  *os << p.command.name << ' ' << p.error.name << ' ' << p.fixture->name;
}

std::vector<FaultParam> FaultParams() {
  std::vector<FaultParam> params;
  for (const FaultFixture& fixture : kFaultFixtures)
    for (const FaultCommand& command : kFaultCommands)
      for (const testing::InjectedError& error : testing::kInjectedErrors)
        if (!command.selects || fixture.select[0]) params.push_back({command, error, &fixture});
  return params;
}

class CommandFileFailure : public CommandTest, public ::testing::WithParamInterface<FaultParam> {
 protected:
  void SetUp() override {}

  // A fresh directory and main window, with an earlier backup beside the file.
  void Reset() {
    form.reset();
    for (const std::string& name : dir.Entries()) std::filesystem::remove_all(dir / name);
    dir.Write("info.bak", kOldBackup);
    Open(GetParam().fixture->bytes);
    if (const char* select = SelectionFor(*GetParam().fixture, GetParam().command)) Select(select);
    loadedRows = Rows();
    loadedCount = form->index().LabelCount();
  }

  QStringList loadedRows;
  std::size_t loadedCount = 0;

  // Runs the command once with `fs` in place and tells what it left.
  Outcome Run(FaultyFileSystem& fs) {
    Outcome out;
    {
      ScopedFileSystem scoped(&fs);
      int entryDialogs = 0;
      ModalScript& script = Answer();
      for (int i = 0; i < 4; ++i)
        script.Then([&](QWidget* w) {
          if (w->objectName().startsWith("add") && w->objectName() != "addwhat" && ++entryDialogs > 1) {
            out.reopened = w->findChild<QLineEdit*>(kFaultFill[0].first)->text();
            return ClickButton(w, "SpeedButton2");
          }
          Respond(&out.box, kFaultFill)(w);
        });
      (form.get()->*GetParam().command.handler)();
      QCoreApplication::processEvents();  // the window's release of the retired backup
    }
    out.seen = Seen();
    out.dat = Dat();
    out.bak = Bak();
    out.rows = Rows();
    out.selected = SelectedText();
    out.entries = dir.Entries();
    out.openFds = fs.openFds();
    out.log = fs.log();
    out.targets = fs.targets();
    out.failedCall = fs.failed() ? fs.failedCall() : "";
    return out;
  }
};

TEST_P(CommandFileFailure, EachCallFailingLeavesTheFileWholeAndTheListAsItWas) {
  const auto& [command, error, fixture] = GetParam();
  (void)fixture;
  const std::vector<std::string> kEntries = {"info.bak", "info.dat"};

  // A run without faults: the calls to fail in turn, and what success leaves.
  Reset();
  FaultyFileSystem clean;
  const Outcome good = Run(clean);
  ASSERT_FALSE(good.box.shown) << good.box.text.toStdString();
  ASSERT_FALSE(good.log.empty());
  // Failures up to the renaming of the new info.dat into place (for Add, up to the removal of
  // its note) leave the old file; the backup is in place once the first rename (of info.bak)
  // is done. The last call lets go of the folder's lock.
  const bool add = std::string_view(command.name) == "Add";
  long firstRename = 0, lastRename = 0;
  for (std::size_t i = 0; i < good.log.size(); ++i) {
    if (good.log[i] != (add ? "Unlink" : "Rename")) continue;
    if (!firstRename) firstRename = static_cast<long>(i + 1);
    lastRename = static_cast<long>(i + 1);
  }
  if (!lastRename) firstRename = lastRename = static_cast<long>(good.log.size());
  if (add) firstRename = static_cast<long>(good.log.size()) + 1;  // Add never writes info.bak
  // After it only the old backup that the command retired is released.
  long lastOfCommand = static_cast<long>(good.log.size());
  while (lastOfCommand > 1 && testing::HoldsOldBackup(good.log, good.targets, lastOfCommand)) --lastOfCommand;
  ASSERT_EQ(good.log[lastOfCommand - 1], "Close");
  ASSERT_EQ(good.targets[lastOfCommand - 1], "info.lck");

  int reopenings = 0;
  for (long n = 1; n <= static_cast<long>(good.log.size()); ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " (" + good.log[n - 1] + ") fails");
    Reset();
    FaultyFileSystem fs;
    fs.FailCall(n, error.err);
    const Outcome bad = Run(fs);
    ASSERT_EQ(bad.failedCall, good.log[n - 1]);
    EXPECT_TRUE(bad.openFds.empty());
    EXPECT_EQ(bad.entries, kEntries);  // no temporary file is left behind
    const bool unlock = good.log[n - 1] == "Close" && good.targets[n - 1] == "info.lck";
    const bool reader = std::string_view(command.name) == "View" ||
                        std::string_view(command.name) == "Edit";
    // The lock file's open for writing (call 1) or its look at what it opened (call 2).
    const bool readOnlyLock = reader && n <= 2 && error.err == EACCES;
    if (unlock || readOnlyLock || good.log[n - 1] == "Link" ||
        testing::HoldsOldBackup(good.log, good.targets, n)) {
      // Letting go of the lock always works; a reader that may not write the lock file locks
      // it for reading; a backup that cannot be a second name of info.dat is copied; an old
      // backup that cannot be held open is freed by its rename. The command ends as it does
      // without faults.
      EXPECT_FALSE(bad.box.shown) << bad.box.text.toStdString();
      EXPECT_EQ(bad.dat, good.dat);
      EXPECT_EQ(bad.bak, good.bak);
      EXPECT_EQ(bad.rows, good.rows);
      continue;
    }
    if (n > lastRename) {
      // The change is made; only making it lasting failed, and the user is told so.
      ASSERT_TRUE(bad.box.shown);
      EXPECT_TRUE(bad.box.text.contains(QStringLiteral("The change was made")));
      EXPECT_TRUE(bad.box.text.contains(QString::fromLatin1(error.userText).chopped(1)));
      EXPECT_EQ(bad.dat, good.dat);
      EXPECT_EQ(bad.rows, good.rows);
      continue;
    }
    const std::string& before = GetParam().fixture->bytes;
    ExpectErrorBox(bad.box, QString::fromLatin1(error.userText));
    // A write that failed without touching the file gives the form back with the typed text;
    // its Cancel ends the command as the first failure would have.
    if (!bad.reopened.isEmpty()) {
      EXPECT_TRUE(add || std::string_view(command.name) == "Edit");
      EXPECT_EQ(bad.reopened, kFaultFill[0].second);
      ++reopenings;
    }
    EXPECT_EQ(bad.dat, n > lastRename ? good.dat : before);
    // info.bak: the old backup, or the old info.dat once it is in place.
    if (n <= firstRename) EXPECT_EQ(bad.bak, kOldBackup);
    else EXPECT_EQ(bad.bak, good.bak);
    EXPECT_EQ(bad.rows, loadedRows);
    const char* selected = SelectionFor(*GetParam().fixture, command);
    EXPECT_EQ(bad.selected, selected ? selected : "");
    EXPECT_EQ(form->index().LabelCount(), loadedCount);

    // The same command again, without faults, ends as a run without faults does.
    FaultyFileSystem none;
    const Outcome next = Run(none);
    EXPECT_EQ(next.dat, good.dat);
    EXPECT_EQ(next.rows, good.rows);
    EXPECT_EQ(next.entries, kEntries);
    EXPECT_TRUE(next.openFds.empty());
    EXPECT_FALSE(next.box.shown) << next.box.text.toStdString();
    EXPECT_EQ(next.seen, good.seen);
    EXPECT_EQ(next.bak, good.bak);
  }
  // Add and Edit have writes that fail before they touch the file.
  EXPECT_EQ(reopenings > 0, add || std::string_view(command.name) == "Edit");
}

INSTANTIATE_TEST_SUITE_P(
    , CommandFileFailure, ::testing::ValuesIn(FaultParams()),
    [](const auto& info) {
      return std::string(info.param.command.name) + "_" + info.param.error.name + "_" +
             info.param.fixture->name;
    });

// ---------------------------------------------------------------------------------------------
// A write that fails and leaves the file as it was keeps what the user typed.

// The folder as a read-only one is, for anyone (the tests run as root): every open for writing,
// rename, link and removal is refused while `readOnly` is on.
class ReadOnlyFolder : public ForwardingFileSystem {
 public:
  bool readOnly = true;
  int Open(const std::string& path, int flags, unsigned mode) override {
    if (readOnly && (flags & (O_WRONLY | O_RDWR | O_CREAT))) return -EACCES;
    return ForwardingFileSystem::Open(path, flags, mode);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return readOnly ? -EACCES : ForwardingFileSystem::Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    return readOnly ? -EACCES : ForwardingFileSystem::Link(from, to);
  }
  int Unlink(const std::string& path) override { return readOnly ? -EACCES : ForwardingFileSystem::Unlink(path); }
};

struct KeptCase {
  const char* name;
  void (TForm1::*handler)();
  const char* kind;    // the "Add What?" option; nullptr for Edit
  const char* dialog;  // the entry dialog's object name
  Fill fill;           // what the user types
  std::string dat;     // info.dat once the second Ok has written it
  QStringList rows;
};

const KeptCase kKeptCases[] = {
    {"AddCompany", &TForm1::SpeedButton1Click, "RadioButton2", "add2",
     {{"Name1", "Zeta Ltd"}, {"city1", "Oslo"}, {"notes1", "two\nlines"}},
     kFile + "!\xFF" "2\r\nZeta Ltd\r\n\r\n\r\nOslo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
             "two\r\nlines\r\n",
     {"Acme", "Manuals", kSmithLabel, "Zeta Ltd"}},
    {"EditPerson", &TForm1::SpeedButton3Click, nullptr, "add",
     {{"lastname1", "Smythe"}, {"notes1", "new note"}},
     Lines({"!\xFF" "1", "Smythe", "John", "Jo", "", "Johnny", "1970-01-01", "1 Main St", "4",
            "K\xF6ln", "", "Germany", "50667", "555-0100", "", "555-0199", "Engineer", "Acme",
            "john@example.org", "example.org/john", "new note"}) + kAcme + kManuals,
     {"Acme", "Manuals", "Smythe, John  (Jo)"}},
};

class CommandKeepsTyped : public CommandTest, public ::testing::WithParamInterface<KeptCase> {
 protected:
  // Runs the command in the read-only folder: the kind is chosen, the fields filled and Ok
  // pressed; the error box is read; `then` answers the dialog when it comes back, after the
  // texts it shows again are read into `shown`.
  void RunReadOnly(ReadOnlyFolder& fs, BoxSeen* box, Texts* shown, ModalScript::Step then) {
    const KeptCase& c = GetParam();
    Select(kSmithLabel);
    ModalScript& script = Answer();
    if (c.kind)
      script.Then([&c](QWidget* w) {
        w->findChild<QRadioButton*>(c.kind)->setChecked(true);
        ClickButton(w, "SpeedButton1");
      });
    Texts wanted;
    for (const auto& [name, text] : c.fill) wanted[name] = text;
    script.Then(FillAndOk(c.fill)).Then(ReadBox(box)).Then([=, &fs](QWidget* w) {
      *shown = TextsOf(w, wanted);
      then(w);
    });
    ScopedFileSystem scoped(&fs);
    (form.get()->*c.handler)();
    EXPECT_EQ(Pending(), 0u);
  }
};

TEST_P(CommandKeepsTyped, TheFormComesBackWithTheTextAndASecondOkWritesIt) {
  const KeptCase& c = GetParam();
  ReadOnlyFolder fs;
  BoxSeen box;
  Texts shown;
  RunReadOnly(fs, &box, &shown, [&fs](QWidget* w) {
    fs.readOnly = false;  // the user makes the folder writable, and presses Ok again
    ClickButton(w, "SpeedButton1");
  });
  ExpectErrorBox(box, QStringLiteral("File access denied."));
  for (const auto& [name, text] : c.fill) EXPECT_EQ(shown[name], text) << name;
  QStringList seen = {c.dialog, "", c.dialog};
  if (c.kind) seen.prepend("addwhat");
  EXPECT_EQ(Seen(), seen);
  EXPECT_EQ(Dat(), c.dat);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(form->index().LabelCount(), 3u + (c.kind != nullptr));
}

TEST_P(CommandKeepsTyped, CancelOfTheFormThatCameBackWritesNothing) {
  const KeptCase& c = GetParam();
  ReadOnlyFolder fs;
  BoxSeen box;
  Texts shown;
  RunReadOnly(fs, &box, &shown, [&fs](QWidget* w) {
    fs.readOnly = false;
    ClickButton(w, "SpeedButton2");
  });
  ExpectErrorBox(box, QStringLiteral("File access denied."));
  EXPECT_EQ(shown.size(), c.fill.size());
  EXPECT_EQ(Dat(), kFile);
  EXPECT_FALSE(HasBak());
  EXPECT_EQ(Rows(), kRows);
  EXPECT_EQ(form->index().LabelCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(, CommandKeepsTyped, ::testing::ValuesIn(kKeptCases), ByName());

// The start-up load with each of its file-system calls failing in turn: the error box gives
// the failure's message, info.dat is as it was, the list holds records of the file (those
// read before the failure), nothing stays open, and the next start loads the whole file.
class StartUpFileFailure
    : public CommandTest,
      public ::testing::WithParamInterface<std::tuple<const FaultFixture*, testing::InjectedError>> {
 protected:
  void SetUp() override {}
};

TEST_P(StartUpFileFailure, ShowsTheErrorAndOpensWithWhatWasRead) {
  const auto& [fixture, error] = GetParam();
  dir.Write("info.dat", fixture->bytes);
  FaultyFileSystem clean;
  {
    ScopedFileSystem scoped(&clean);
    OpenWindow();
  }
  const QStringList allRows = Rows();
  const long calls = clean.calls();
  ASSERT_GT(calls, 0);
  // Before info.dat is opened the load takes the lock and looks for a note and for temporary
  // files, and at its end it lets go of the lock: none of that stops the load.
  long opened = 0;
  for (long n = 1, opens = 0; n <= calls && !opened; ++n)
    if (clean.log()[n - 1] == "Open" && ++opens == 2) opened = n;
  ASSERT_GT(opened, 1);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " (" + clean.log()[n - 1] + ") fails");
    form.reset();
    FaultyFileSystem fs;
    fs.FailCall(n, error.err);
    BoxSeen box;
    Respond(Answer(), &box);
    {
      ScopedFileSystem scoped(&fs);
      OpenWindow();
    }
    if (n < opened || n == calls) {
      EXPECT_EQ(Rows(), allRows);
      EXPECT_EQ(Dat(), fixture->bytes);
      EXPECT_TRUE(fs.openFds().empty());
      // Only a note that cannot be looked at is worth a word.
      if (box.shown) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("info.dat.undo")));
      }
      EXPECT_EQ(box.shown, clean.log()[n - 1] == "StatLink") << box.text.toStdString();
      continue;
    }
    ExpectErrorBox(box, QString::fromLatin1(error.userText));
    EXPECT_EQ(Dat(), fixture->bytes);
    EXPECT_TRUE(fs.openFds().empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
    for (const QString& row : Rows()) EXPECT_TRUE(allRows.contains(row)) << row.toStdString();
    EXPECT_LE(Rows().size(), allRows.size());
  }
  form.reset();
  OpenWindow();
  EXPECT_EQ(Rows(), allRows);
}

INSTANTIATE_TEST_SUITE_P(
    , StartUpFileFailure,
    ::testing::Combine(::testing::Values(&kFaultFixtures[0], &kFaultFixtures[2], &kFaultFixtures[3],
                                         &kFaultFixtures[4]),
                       ::testing::ValuesIn(testing::kInjectedErrors)),
    [](const auto& info) {
      return std::string("Load_") + std::get<1>(info.param).name + "_" + std::get<0>(info.param)->name;
    });

// ---------------------------------------------------------------------------------------------
// A contact file changed by another program after the start-up load.

struct ChangeCase {
  const char* name;
  std::string changed;  // what the other program leaves in info.dat
  QStringList rows;     // the list loaded again from it
};

const ChangeCase kChanges[] = {
    {"RecordInsertedBefore", Lines({"!\xFF" "3", "Atlas", "maps", ""}) + kFile,
     {"Acme", "Atlas", "Manuals", kSmithLabel}},
    {"LabelChanged", kSmith + kAcme + Lines({"!\xFF" "3", "Handbooks", "docs/index", "first line"}),
     {"Acme", "Handbooks", kSmithLabel}},
};

struct ChangedCommand {
  const char* name;
  void (TForm1::*handler)();
  QStringList seen;  // the windows met: Delete still asks first
};


const ChangedCommand kChangedCommands[] = {
    {"Delete", &TForm1::SpeedButton2Click, {"confirm2", ""}},
    {"Edit", &TForm1::SpeedButton3Click, {""}},
    {"View", &TForm1::SpeedButton4Click, {""}},
};

class CommandChangedFile
    : public CommandTest,
      public ::testing::WithParamInterface<std::tuple<ChangedCommand, ChangeCase>> {};

TEST_P(CommandChangedFile, IsReportedNothingIsWrittenAndTheListIsLoadedAgain) {
  const auto& [command, change] = GetParam();
  dir.Write("info.bak", kOldBackup);
  Select("Manuals");
  dir.Write("info.dat", change.changed);
  BoxSeen box;
  Respond(Answer(), &box);
  (form.get()->*command.handler)();
  EXPECT_EQ(Seen(), command.seen);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.title, "Tolvane");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_TRUE(box.text.contains(kChangedText)) << box.text.toStdString();
  // View had nothing to change, and its message does not say that nothing was.
  EXPECT_EQ(box.text.contains(QStringLiteral("so nothing was changed")),
            std::string_view(command.name) != "View")
      << box.text.toStdString();
  EXPECT_EQ(Dat(), change.changed);
  EXPECT_EQ(Bak(), kOldBackup);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
  EXPECT_EQ(Rows(), change.rows);
  EXPECT_EQ(form->index().LabelCount(), static_cast<std::size_t>(change.rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    , CommandChangedFile,
    ::testing::Combine(::testing::ValuesIn(kChangedCommands), ::testing::ValuesIn(kChanges)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Another window of the same folder only appends: this window's View, Edit and Delete go on,
// and its list takes the new entries with the selection kept.

// What the other window does to the folder, through the engine as its own commands do.
struct OtherWindow {
  ContactFiles files;
  ContactIndex index;
  explicit OtherWindow(const std::string& folder) : files(folder) { LoadIndex(files, index); }
};

const Record kAtlas{RecordKind::Site, {"Atlas", "maps.example.org"}, "old maps"};
const std::string kAtlasBytes = Lines({"!\xFF" "3", "Atlas", "maps.example.org", "old maps"});

struct AppendedCase {
  const char* name;
  void (TForm1::*handler)();
  std::string dat;    // info.dat afterwards
  QStringList rows;   // the list afterwards
  QString selected;   // the selected entry afterwards
};

const AppendedCase kAppendedCases[] = {
    {"View", &TForm1::SpeedButton4Click, kFile + kAtlasBytes, {"Acme", "Atlas", "Manuals", kSmithLabel},
     "Manuals"},
    {"Edit", &TForm1::SpeedButton3Click,
     kSmith + kAcme + Lines({"!\xFF" "3", "Manuals 2", "docs/index", "first line", "second line"}) +
         kAtlasBytes,
     {"Acme", "Atlas", "Manuals 2", kSmithLabel}, ""},
    {"Delete", &TForm1::SpeedButton2Click, kSmith + kAcme + kAtlasBytes, {"Acme", "Atlas", kSmithLabel},
     ""},
};

class CommandAfterAnotherAdd : public CommandTest, public ::testing::WithParamInterface<AppendedCase> {};

TEST_P(CommandAfterAnotherAdd, GoesOnAndTheListTakesTheNewEntry) {
  const AppendedCase& c = GetParam();
  Select("Manuals");
  OtherWindow other(dir.path());
  AddEntry(other.files, other.index, kAtlas);
  BoxSeen box;
  Answer()
      .Then([&](QWidget* w) {
        if (w->objectName() == "add3") FillIn(w, {{"Name1", "Manuals 2"}});
        ClickButton(w, "SpeedButton1");
      })
      .Then(ReadBox(&box));
  (form.get()->*c.handler)();
  EXPECT_FALSE(box.shown) << box.text.toStdString();
  EXPECT_EQ(Dat(), c.dat);
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(SelectedText(), c.selected);
  // The list names the records of the file as they are: the new entry opens its own record.
  Select("Atlas");
  Texts shown;
  Answer().Then([&](QWidget* w) {
    shown = TextsOf(w, {{"name", {}}});
    ClickButton(w, "SpeedButton1");
  });
  form->SpeedButton4Click();
  EXPECT_EQ(Seen(), QStringList{"info_3"});
  EXPECT_EQ(shown["name"], "Atlas.");
}

// Records appended one after another, and a last line without a line end that the append
// closes, are taken the same way.
TEST_F(CommandTest, SeveralAppendsAfterAnOpenLastLineAreTaken) {
  Open(kFile.substr(0, kFile.size() - 2));
  Select("Manuals");
  OtherWindow other(dir.path());
  AddEntry(other.files, other.index, kAtlas);
  AddEntry(other.files, other.index, Record{RecordKind::Site, {"Zoo", ""}, ""});
  Answer().Then(Press("SpeedButton1"));
  form->SpeedButton4Click();
  EXPECT_EQ(Seen(), QStringList{"info_3"});
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Atlas", "Manuals", kSmithLabel, "Zoo"}));
  EXPECT_EQ(SelectedText(), "Manuals");
}

// This window's own Add and Delete know the bytes they wrote: another window's Add right after
// either is still taken as an append.
TEST_F(CommandTest, AnotherAddRightAfterThisWindowsOwnIsTaken) {
  Select("Manuals");
  Answer()
      .Then([](QWidget* w) {
        w->findChild<QRadioButton*>("RadioButton3")->setChecked(true);
        ClickButton(w, "SpeedButton1");
      })
      .Then(FillAndOk({{"Name1", "Zoo"}}));
  form->SpeedButton1Click();
  ASSERT_EQ(Rows(), (QStringList{"Acme", "Manuals", kSmithLabel, "Zoo"}));
  OtherWindow other(dir.path());
  AddEntry(other.files, other.index, kAtlas);
  BoxSeen box;
  Answer().Then(Press("SpeedButton1")).Then(ReadBox(&box));
  form->SpeedButton2Click();  // Delete of Manuals, confirmed
  EXPECT_FALSE(box.shown) << box.text.toStdString();
  EXPECT_EQ(Dat(), kSmith + kAcme + "!\xFF" "3\r\nZoo\r\n\r\n\r\n" + kAtlasBytes);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Atlas", kSmithLabel, "Zoo"}));
  // The same after this window's own rewrite: the Delete knows the bytes it wrote.
  AddEntry(other.files, other.index, Record{RecordKind::Site, {"Beta", ""}, ""});
  Select("Acme");
  Answer().Then(Press("SpeedButton1")).Then(ReadBox(&box));
  form->SpeedButton4Click();  // View of Acme
  EXPECT_EQ(Seen(), QStringList{"info_2"});
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Atlas", "Beta", kSmithLabel, "Zoo"}));
  EXPECT_EQ(SelectedText(), "Acme");
}

// The other window's Edit is a change of what this window shows, as any other change is.
TEST_P(CommandAfterAnotherAdd, AnotherWindowsEditIsRefusedAsBefore) {
  const AppendedCase& c = GetParam();
  Select("Manuals");
  OtherWindow other(dir.path());
  AddEntry(other.files, other.index, kAtlas);
  EditEntry(other.files, other.index, 3, Record{RecordKind::Site, {"Handbooks", "docs/index"}, ""});
  const std::string changed = Dat();
  BoxSeen box;
  Respond(Answer(), &box, {{"Name1", "Manuals 2"}});
  (form.get()->*c.handler)();
  ASSERT_TRUE(box.shown);
  EXPECT_TRUE(box.text.contains(kChangedText)) << box.text.toStdString();
  EXPECT_EQ(Dat(), changed);
  EXPECT_EQ(Rows(), (QStringList{"Acme", "Atlas", "Handbooks", kSmithLabel}));
}

INSTANTIATE_TEST_SUITE_P(, CommandAfterAnotherAdd, ::testing::ValuesIn(kAppendedCases), ByName());

// The other program changes the file while the command's dialog waits for the user.
class CommandChangedWhileAsking : public CommandTest,
                                  public ::testing::WithParamInterface<ChangedCommand> {};

TEST_P(CommandChangedWhileAsking, WritesNothing) {
  const ChangedCommand& command = GetParam();
  dir.Write("info.bak", kOldBackup);
  Select("Manuals");
  const ChangeCase& change = kChanges[0];
  BoxSeen box;
  Answer()
      .Then([&](QWidget* w) {
        dir.Write("info.dat", change.changed);
        FillIn(w, w->objectName() == "add3" ? Fill{{"Name1", "Manuals 2"}} : Fill{});
        ClickButton(w, "SpeedButton1");
      })
      .Then(ReadBox(&box));
  (form.get()->*command.handler)();
  EXPECT_EQ(Pending(), 0u);
  ASSERT_TRUE(box.shown);
  EXPECT_TRUE(box.text.contains(kChangedText)) << box.text.toStdString();
  EXPECT_EQ(Dat(), change.changed);
  EXPECT_EQ(Bak(), kOldBackup);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"info.bak", "info.dat"}));
  EXPECT_EQ(Rows(), change.rows);
}

INSTANTIATE_TEST_SUITE_P(, CommandChangedWhileAsking,
                         ::testing::Values(ChangedCommand{"Delete", &TForm1::SpeedButton2Click, {}},
                                           ChangedCommand{"Edit", &TForm1::SpeedButton3Click, {}}),
                         ByName());

// ---------------------------------------------------------------------------------------------
// Start-up

class CommandStartUp : public testing::FormTest {};

TEST_F(CommandStartUp, WithoutAContactFileCreatesAnEmptyOne) {
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  OpenWindow();
  EXPECT_FALSE(box.shown) << box.text.toStdString();
  EXPECT_TRUE(Seen().isEmpty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"info.dat"});
  EXPECT_EQ(std::filesystem::file_size(dir / "info.dat"), 0u);
  EXPECT_EQ(Rows(), QStringList());
}

TEST_F(CommandStartUp, LoadFailureIsShownAndTheRecordsReadBeforeItAreListed) {
  // The second record's notes are longer than one read, so the third is never reached.
  const std::string alpha = Lines({"!\xFF" "1", "Alpha", "", "", "", "", "", "", "", "", "", "",
                                   "", "", "", "", "", "", "", "", ""});
  const std::string beta = Lines({"!\xFF" "2", "Beta", "", "", "", "", "", "", "", "", "", "", "",
                                  std::string(600 * 1024, 'n')});
  const std::string gamma = Lines({"!\xFF" "3", "Gamma", "", ""});
  dir.Write("info.dat", alpha + beta + gamma);

  long secondRead = 0;
  {
    FaultyFileSystem dry;
    ScopedFileSystem scoped(&dry);
    OpenWindow();
    ASSERT_EQ(Rows(), (QStringList{"Alpha", "Beta", "Gamma"}));
    int reads = 0;
    for (std::size_t i = 0; i < dry.log().size() && !secondRead; ++i)
      if (dry.log()[i] == "ReadAt" && ++reads == 2) secondRead = static_cast<long>(i + 1);
    form.reset();
  }
  ASSERT_GT(secondRead, 0);

  FaultyFileSystem fs;
  fs.FailCall(secondRead, EIO);
  ScopedFileSystem scoped(&fs);
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  OpenWindow();
  EXPECT_EQ(Seen(), QStringList{""});
  ExpectErrorBox(box, "I/O error 5.");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Rows(), (QStringList{"Alpha", "Beta"}));
  EXPECT_TRUE(fs.openFds().empty());
  EXPECT_EQ(dir.Read("info.dat"), alpha + beta + gamma);
}

TEST_F(CommandStartUp, DirectoryNamedInfoDatIsReportedAndTheListIsEmpty) {
  std::filesystem::create_directory(dir / "info.dat");
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  OpenWindow();
  ExpectErrorBox(box, "I/O error " + QString::number(EISDIR) + ".");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Rows(), QStringList());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "info.dat"));
  // The empty list says why it is empty, in words that name the file; no row says it.
  const QString why = QStringLiteral("The address book could not be read: %1 is a folder.")
                          .arg(QString::fromStdString(dir / "info.dat"));
  EXPECT_EQ(form->loadFailureText(), why);
  const QImage painted = form->indexList()->viewport()->grab().toImage();
  // Once the book loads, the words are gone; an empty book says nothing.
  std::filesystem::remove(dir / "info.dat");
  form->FormCreate();
  EXPECT_EQ(form->loadFailureText(), QString());
  EXPECT_EQ(Rows(), QStringList());
  const QImage empty = form->indexList()->viewport()->grab().toImage();
  EXPECT_NE(painted, empty);  // the words were painted over the empty list
  // Every pixel of the empty list is its background.
  const QRgb background = empty.pixel(0, 0);
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(empty.pixel(x, y), background) << x << "," << y;
}

TEST_F(CommandStartUp, AnUnreadableBookSaysSoOverTheEmptyList) {
  dir.Write("info.dat", kFile);
  FaultyFileSystem fs;
  fs.FailOpenOf("info.dat", EACCES);
  BoxSeen box;
  Answer().Then(ReadBox(&box));
  {
    ScopedFileSystem scoped(&fs);
    OpenWindow();
  }
  ExpectErrorBox(box, QStringLiteral("File access denied."));
  EXPECT_EQ(Rows(), QStringList());
  EXPECT_EQ(form->loadFailureText(),
            QStringLiteral("The address book could not be read: %1 may not be read or written here: "
                           "permission denied.")
                .arg(QString::fromStdString(dir / "info.dat")));
}

// A Person cut short by the next record's marker line: the Edit form shows its missing fields
// empty, never the next record's lines, and Ok writes the Person whole with that record after
// it as it was.
TEST_F(CommandStartUp, APersonCutShortByAMarkerIsEditedWithItsMissingFieldsEmpty) {
  const std::string shortSmith = Lines({"!\xFF" "1", "Smith", "John"});
  Open(shortSmith + kManuals);
  Select("Smith, John");
  QStringList shown;
  Answer().Then([&](QWidget* w) {
    for (const char* name : {"lastname1", "firstname1", "nick1", "dob1"})
      shown << w->findChild<QLineEdit*>(name)->text();
    shown << w->findChild<QPlainTextEdit*>("notes1")->toPlainText();
    FillIn(w, {{"nick1", "Jo"}});
    ClickButton(w, "SpeedButton1");
  });
  form->SpeedButton3Click();
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(shown, (QStringList{"Smith", "John", "", "", ""}));
  std::string blanks;
  for (int i = 0; i < 16; ++i) blanks += "\r\n";
  EXPECT_EQ(dir.Read("info.dat"), Lines({"!\xFF" "1", "Smith", "John", "Jo"}) + blanks + "\r\n" + kManuals);
  EXPECT_EQ(Rows(), (QStringList{"Manuals", "Smith, John  (Jo)"}));
}

// Whatever stands at the name info.bak (planted by another program, or left by a kill), a
// Delete or an Edit through the window leaves it a plain file of the folder holding the old
// info.dat, and writes nothing through a link or into a directory that stood there.
class CommandPlantedBackup
    : public testing::FormTest,
      public ::testing::WithParamInterface<std::tuple<testing::PlantedBackup, bool>> {};

TEST_P(CommandPlantedBackup, LeavesThePlainOldFileAsTheBackup) {
  const auto& [planted, edit] = GetParam();
  testing::TempDir outside;
  testing::PlantIn(dir, outside, testing::DataLayout::Plain, planted, kFile);
  const auto outsideBefore = testing::Snapshot(outside.path());
  OpenWindow();
  Select("Acme");
  if (edit) {
    Answer().Then(FillAndOk({{"Name1", "Acme Ltd"}}));
    form->SpeedButton3Click();
  } else {
    Answer().Then(Press("SpeedButton1"));
    form->SpeedButton2Click();
  }
  EXPECT_EQ(Pending(), 0u);
  std::string acme = kAcme;
  acme.replace(acme.find("Acme"), 4, "Acme Ltd");
  const std::string after = kSmith + (edit ? acme : "") + kManuals;
  testing::ExpectBackupIsTheOldFile(dir, outside, testing::DataLayout::Plain, planted, kFile, after,
                                    outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(, CommandPlantedBackup,
                         ::testing::Combine(::testing::ValuesIn(testing::PlantedBackups()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Edit" : "_Delete");
                         });

}  // namespace
}  // namespace tolvane
