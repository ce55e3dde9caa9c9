// The keyboard: the main window's command keys, Ctrl+Enter (Ok) and Ctrl+W / Alt+F4 (the close
// box) in every dialog, the names a screen reader reads, and the Tab order of every window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/import_report.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing

// `key` with `modifiers` pressed and released where the focus is in `window`, as a user would.
void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The object names of the controls that Tab visits in `window`, from the one focused first,
// until Tab comes back to it.
QStringList TabOrder(QWidget* window) {
  QStringList order;
  QWidget* first = window->focusWidget();
  if (!first) return order;
  for (QWidget* w = first; order.size() < 40;) {
    order << w->objectName();
    Key(window, Qt::Key_Tab);
    w = window->focusWidget();
    if (!w || w == first) break;
  }
  return order;
}

const std::string kFile =
    RecordBytes(SmithPerson()) + RecordBytes(AcmeCompany()) + RecordBytes(ManualsSite());

struct WindowCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
  QStringList tabOrder;  // as it was before the windows had keys
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

ImportReport SomeReport() {
  ImportReport report;
  report.imported = 1;
  report.refused.push_back({"cards.vcf", 6, "Doe", "no name"});
  return report;
}

const WindowCase kWindows[] = {
    {"KindChooser", [] { return std::make_unique<Taddwhat>(nullptr); }, {"RadioButton1"}},
    {"Person", [] { return MakeEntryDialog(RecordKind::Person, nullptr); },
     {"lastname1", "firstname1", "nick1", "nick2", "nick3", "dob1", "address1", "apt1", "city1",
      "state1", "country1", "zip1", "phone1", "phone2", "fax1", "title1", "company1", "email1",
      "ws1", "notes1"}},
    {"Company", [] { return MakeEntryDialog(RecordKind::Company, nullptr); },
     {"Name1", "address1", "apt1", "city1", "state1", "country1", "zip1", "phone1", "phone2",
      "fax1", "email1", "ws1", "notes1"}},
    {"Site", [] { return MakeEntryDialog(RecordKind::Site, nullptr); }, {"Name1", "Address1", "notes1"}},
    {"Confirmation", [] { return std::make_unique<Tconfirm2>(nullptr); }, {}},
    {"InfoPerson", [] { return MakeInfoWindow(SmithPerson(), nullptr); }, {"notes1"}},
    {"InfoCompany", [] { return MakeInfoWindow(AcmeCompany(), nullptr); }, {"notes1"}},
    {"InfoSite", [] { return MakeInfoWindow(ManualsSite(), nullptr); }, {"notes1"}},
    {"About", [] { return std::make_unique<Tabout1>(nullptr); }, {}},
    {"ImportReport", [] { return std::make_unique<ImportReportWindow>(nullptr, SomeReport()); },
     {"Details", "Ok"}},
};

class WindowKeys : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    window_ = GetParam().make();
    window_->show();
    window_->activateWindow();
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> window_;
};

TEST_P(WindowKeys, TabVisitsTheFieldsInTheirOrder) {
  EXPECT_EQ(TabOrder(window_.get()), GetParam().tabOrder);
}

TEST_P(WindowKeys, EveryButtonIsNamedByItsCaption) {
  const QList<QAbstractButton*> buttons = window_->findChildren<QAbstractButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  for (QAbstractButton* button : buttons) {  // as a screen reader asks for it
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Name), button->text()) << button->objectName().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(, WindowKeys, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// A button is named by its caption without the mnemonic mark; an edit or memo by its text in
// the table, which it does not show, or else an edit by the label before it.
TEST(AccessibleNames, EachControlIsNamedByItsCaptionItsTableTextOrItsLabel) {
  constexpr ControlSpec controls[] = {
      {ControlType::Button, "b1", 0, 0, 80, 20, "&Save && Go"},
      {ControlType::Label, "l1", 0, 30, 80, 20, "&Town:"},
      {ControlType::Edit, "e1", 90, 30, 80, 20},
      {ControlType::Edit, "e2", 90, 60, 80, 20, "Nick name 1"},
      {ControlType::ReadOnlyMemo, "m1", 0, 90, 80, 40, "Notes"},
      {ControlType::ReadOnlyMemo, "m2", 0, 140, 80, 40},
  };
  QWidget form;
  BuildControls(&form, controls);
  const std::pair<const char*, const char*> names[] = {
      {"b1", "Save & Go"}, {"e1", "Town:"}, {"e2", "Nick name 1"}, {"m1", "Notes"}, {"m2", ""}};
  for (const auto& [control, name] : names) EXPECT_EQ(Control<QWidget>(&form, control)->accessibleName(), name) << control;
  EXPECT_EQ(qobject_cast<QLineEdit*>(Control<QWidget>(&form, "e2"))->text(), "");  // the name is not shown
}

TEST(AccessibleNames, EachEntryFieldIsNamedByItsLabelAndEachNicknameByItsNumber) {
  const QString notes = QStringLiteral("Description/Comments/Notes:");
  const std::pair<RecordKind, QStringList> cases[] = {
      {RecordKind::Person,
       {"Last Name:", "First Name:", "Nick name 1", "Nick name 2", "Nick name 3", "Date Of Birth:",
        "Address:", "Apt. #:", "City:", "State/Province:", "Country", "Zip/Postal Code", "Phone #:",
        "Alternate Phone #:", "Fax #:", "Job Title:", "Company:", "E-Mail Address:", "Web Site:", notes}},
      {RecordKind::Company,
       {"Name:", "Address:", "Apt. #:", "City:", "State/Province:", "Country", "Zip/Postal Code",
        "Phone #:", "Alternate Phone #:", "Fax #:", "E-Mail Address:", "Web Site:", notes}},
      {RecordKind::Site, {"Name/Title:", "Address:", notes}},
  };
  for (const auto& [kind, names] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::unique_ptr<EntryDialog> dialog = MakeEntryDialog(kind, nullptr);
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    QStringList seen;
    for (int i = 0; i < names.size(); ++i) {  // in Tab order, which is the order of the fields
      seen << dialog->focusWidget()->accessibleName();
      Key(dialog.get(), Qt::Key_Tab);
    }
    EXPECT_EQ(seen, names);
  }
}

TEST(ImportReportKeys, CtrlEnterIsOkAndCtrlWTheCloseBox) {
  const std::tuple<int, Qt::KeyboardModifiers, int> cases[] = {
      {Qt::Key_Return, Qt::ControlModifier, QDialog::Accepted},
      {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, QDialog::Accepted},
      {Qt::Key_W, Qt::ControlModifier, QDialog::Rejected},
      {Qt::Key_F4, Qt::AltModifier, QDialog::Rejected},
  };
  for (const auto& [key, modifiers, result] : cases) {
    SCOPED_TRACE(key);
    ImportReportWindow window(nullptr, SomeReport());
    window.setResult(-1);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    Key(&window, key, modifiers);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), result);
  }
}

class MainWindowKeys : public FormTest {
 protected:
  void SetUp() override {
    Open(kFile);
    ASSERT_EQ(QApplication::focusWidget(), form->indexList());
  }
  // Activates the main window again, as the window system does when a modal window closes
  // (the offscreen platform leaves that to the test).
  void Reactivate() {
    form->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), form.get());
  }
};

TEST_F(MainWindowKeys, TabStaysInTheListAndTheListAndButtonsHaveNames) {
  EXPECT_EQ(TabOrder(form.get()), QStringList{"index1"});
  EXPECT_EQ(form->indexList()->accessibleName(), "Contacts");
  const std::pair<const char*, const char*> buttons[] = {
      {"SpeedButton1", "Add"},   {"SpeedButton2", "Delete"}, {"SpeedButton3", "Edit"},
      {"SpeedButton4", "View"},  {"SpeedButton5", "About"},  {"SpeedButton6", "Exit"}};
  for (const auto& [name, caption] : buttons)
    EXPECT_EQ(Control<QWidget>(form.get(), name)->accessibleName(), caption) << name;
}

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  QStringList opened;  // the windows the key opens, with Acme selected
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MainWindowKey : public MainWindowKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainWindowKey, StartsItsCommandOrNothing) {
  Select("Acme");
  Answer().CloseBox().CloseBox();
  Key(form.get(), GetParam().key, GetParam().modifiers);
  QApplication::processEvents();
  EXPECT_EQ(Seen(), GetParam().opened);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(SelectedText(), "Acme");
  EXPECT_EQ(dir.Read("info.dat"), kFile);
}

INSTANTIATE_TEST_SUITE_P(
    , MainWindowKey,
    ::testing::Values(KeyCase{"CtrlN", Qt::Key_N, Qt::ControlModifier, {"addwhat"}},
                      KeyCase{"Insert", Qt::Key_Insert, Qt::NoModifier, {"addwhat"}},
                      KeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, {"confirm2"}},
                      KeyCase{"F2", Qt::Key_F2, Qt::NoModifier, {"add2"}},
                      KeyCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, {"info_2"}},
                      KeyCase{"CtrlEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {"info_2"}},
                      KeyCase{"F1", Qt::Key_F1, Qt::NoModifier, {"about1"}},
                      KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, {}},
                      KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, {}},
                      KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, {}}),
    ByName());

TEST_F(MainWindowKeys, CtrlQEndsAsExitDoes) {
  QWidget other;  // so that closing the main window does not quit the tests
  other.show();
  Reactivate();
  Answer().CloseBox();
  Key(form.get(), Qt::Key_Q, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Seen().isEmpty());
  EXPECT_EQ(dir.Read("info.dat"), kFile);
}

TEST_F(MainWindowKeys, CommandKeysLeaveTypeToFindAndTheArrowsAlone) {
  Answer().CloseBox().CloseBox();
  // Without a selection Delete and F2 open nothing; Insert and F1 open their windows.
  const std::pair<int, QString> keys[] = {{Qt::Key_Insert, {}}, {Qt::Key_F1, {}},
                                          {Qt::Key_F2, {}},     {Qt::Key_Delete, QStringLiteral("\x7f")}};
  for (const auto& [key, text] : keys) {
    Key(form.get(), key, Qt::NoModifier, text);
    Reactivate();
  }
  EXPECT_EQ(Seen(), (QStringList{"addwhat", "about1"}));
  EXPECT_EQ(SelectedText(), "");
  Key(form.get(), Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
  EXPECT_EQ(SelectedText(), "Manuals");
  Key(form.get(), Qt::Key_Down);
  EXPECT_EQ(SelectedText(), "Smith, John  (Jo)");
  Key(form.get(), Qt::Key_Up);
  EXPECT_EQ(SelectedText(), "Manuals");
}

// The list's menu as it is shown: each entry's text and the keys shown beside it, and where
// it opened, in the list viewport's coordinates.
struct ShownMenu {
  QStringList items;
  QPoint at{-1, -1};
  int opened = 0;
};

// Runs `open` and takes the menu it opens, which it then closes.
ShownMenu MenuOpenedBy(QListView* list, const std::function<void()>& open) {
  ShownMenu shown;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      ++shown.opened;
      for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        const bool keysShown = action->isShortcutVisibleInContextMenu() && !action->shortcut().isEmpty();
        shown.items << action->text() + (keysShown ? "\t" + action->shortcut().toString(QKeySequence::NativeText) : "");
      }
      shown.at = list->viewport()->mapFromGlobal(menu->pos());
      menu->close();
    }
  });
  poll.start();
  open();
  QApplication::processEvents();
  return shown;
}

// Sync settings... is there only once the folder has a sync state, below Sync.
TEST_F(MainWindowKeys, TheListsMenuHoldsItsCommandsWithTheirKeysAndThenUndoAndRedo) {
  for (const bool setUp : {false, true}) {
    SCOPED_TRACE(setUp ? "set up" : "not set up");
    if (setUp) dir.Write("info.syn", "tolvane sync state 1\nbook\thttp://127.0.0.1:1/book/\n");
    const ShownMenu shown =
        MenuOpenedBy(form->indexList(), [&] { emit form->indexList()->customContextMenuRequested(QPoint(4, 4)); });
    QStringList expected{"&Import...\tCtrl+I", "&Export...\tCtrl+E", "&Find...\tCtrl+F", "&Sync...\tF5",
                         "&Print...\tCtrl+P", "Merge &Duplicates...", "", "Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z"};
    if (setUp) expected.insert(4, "Sync se&ttings...");
    EXPECT_EQ(shown.items, expected);
    EXPECT_EQ(shown.at, QPoint(4, 4));
  }
}

// Shift+F10 and the Menu key open the list's menu below the selected row, as the right button
// opens it where it is clicked; without a selection at the list's corner. F10 alone, or the
// Menu key with Ctrl, opens nothing.
TEST_F(MainWindowKeys, ShiftF10AndTheMenuKeyOpenTheListsMenuAtTheSelectedRow) {
  QListView* list = form->indexList();
  const std::tuple<const char*, int, Qt::KeyboardModifiers, bool> keys[] = {
      {"ShiftF10", Qt::Key_F10, Qt::ShiftModifier, true},
      {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
      {"F10", Qt::Key_F10, Qt::NoModifier, false},
      {"CtrlMenu", Qt::Key_Menu, Qt::ControlModifier, false},
  };
  for (const auto& [name, key, modifiers, opens] : keys) {
    SCOPED_TRACE(name);
    for (const char* entry : {"Manuals", "Acme", static_cast<const char*>(nullptr)}) {
      if (entry) Select(entry);
      else list->selectionModel()->clear();
      const ShownMenu shown = MenuOpenedBy(list, [&] { Key(form.get(), key, modifiers); });
      EXPECT_EQ(shown.opened, opens ? 1 : 0) << (entry ? entry : "none");
      if (!opens) continue;
      EXPECT_EQ(shown.items.size(), 9);
      const QPoint expected = entry ? list->visualRect(list->currentIndex()).bottomLeft() : QPoint(0, 0);
      EXPECT_EQ(shown.at, expected) << (entry ? entry : "none");
      Reactivate();
    }
  }
  EXPECT_EQ(Seen(), QStringList{});  // the keys opened no window of a command
}

// The confirmation is an alert: a screen reader reads its question when it opens.
TEST(AccessibleNames, TheConfirmationIsAnAlertThatReadsItsQuestion) {
  Tconfirm2 confirm(nullptr);
  confirm.show();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&confirm);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::AlertMessage);
  EXPECT_EQ(face->text(QAccessible::Name), "Confirmation");
  EXPECT_EQ(face->text(QAccessible::Description), "Are you sure you want to delete that record from the index?");
  EXPECT_EQ(face->childCount(), 4);  // its question, bevel and buttons are all still there
}

// A dialog reached through a command, what the user does in it before the key, and what
// accepting it writes.
struct DialogCase {
  const char* name;
  const char* selected;  // nullptr for none
  void (TForm1::*command)();
  std::vector<ModalScript::Step> before;  // the windows before it
  std::function<void(QWidget*)> prepare;
  QStringList seenWhenAccepted;  // the windows met, this one and those its Ok leads to
  const char* gains;             // what its Ok writes into info.dat, or nullptr
  const char* loses;             // what its Ok removes from info.dat, or nullptr
};

struct DialogKey {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  int result;
};

const DialogKey kDialogKeys[] = {
    {"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, QDialog::Accepted},
    {"CtrlEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, QDialog::Accepted},
    {"CtrlW", Qt::Key_W, Qt::ControlModifier, QDialog::Rejected},
    {"AltF4", Qt::Key_F4, Qt::AltModifier, QDialog::Rejected},
};

void Type(QWidget* w, const char* field, const QString& text) {
  auto* control = Control<QWidget>(w, field);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->setPlainText(text);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  control->setFocus();
}

const DialogCase kDialogs[] = {
    {"KindChooser", nullptr, &TForm1::SpeedButton1Click, {},
     [](QWidget* w) { Control<QRadioButton>(w, "RadioButton3")->setChecked(true); },
     {"addwhat", "add3"}, nullptr, nullptr},
    {"EntryAdd", nullptr, &TForm1::SpeedButton1Click, {Press("SpeedButton1")},
     [](QWidget* w) { Type(w, "lastname1", "Doe"); }, {"addwhat", "add"}, "\r\nDoe\r\n", nullptr},
    // Ctrl+Enter in the notes is Ok there too, not a new line.
    {"EntryEditInNotes", "Acme", &TForm1::SpeedButton3Click, {},
     [](QWidget* w) { Type(w, "notes1", "memo"); }, {"add2"}, "\r\nmemo\r\n", "\r\na\r\n\r\n"},
    {"ConfirmationYes", "Acme", &TForm1::SpeedButton2Click, {}, nullptr, {"confirm2"}, nullptr,
     "\r\nAcme\r\n"},
    {"Information", "Manuals", &TForm1::SpeedButton4Click, {}, nullptr, {"info_3"}, nullptr, nullptr},
    {"About", nullptr, &TForm1::SpeedButton5Click, {}, nullptr, {"about1"}, nullptr, nullptr},
};

class DialogKeys : public FormTest,
                   public ::testing::WithParamInterface<std::tuple<DialogCase, DialogKey>> {};

TEST_P(DialogKeys, CtrlEnterIsOkAndCtrlWOrAltF4TheCloseBox) {
  const auto& [dialog, key] = GetParam();
  Open(kFile);
  if (dialog.selected) Select(dialog.selected);
  ModalScript& script = Answer();
  for (const ModalScript::Step& step : dialog.before) script.Then(step);
  int result = -1;
  script.Then([&](QWidget* w) {
    if (dialog.prepare) dialog.prepare(w);
    w->activateWindow();  // as the window system does; offscreen may not have yet
    QApplication::processEvents();
    Key(w, key.key, key.modifiers);
    result = w->isVisible() ? -1 : qobject_cast<QDialog*>(w)->result();
  });
  script.CloseBox();  // whatever Ok leads to
  (form.get()->*dialog.command)();
  EXPECT_EQ(result, key.result);
  const bool accepted = key.result == QDialog::Accepted;
  QStringList seen = dialog.seenWhenAccepted;
  if (!accepted) seen = seen.mid(0, dialog.before.size() + 1);
  EXPECT_EQ(Seen(), seen);
  const std::string file = dir.Read("info.dat");
  if (accepted && dialog.gains) {
    EXPECT_NE(file.find(dialog.gains), std::string::npos) << file;
  }
  if (accepted && dialog.loses) {
    EXPECT_EQ(file.find(dialog.loses), std::string::npos) << file;
  }
  if (!accepted || (!dialog.gains && !dialog.loses)) {
    EXPECT_EQ(file, kFile);
  }
}

INSTANTIATE_TEST_SUITE_P(, DialogKeys,
                         ::testing::Combine(::testing::ValuesIn(kDialogs), ::testing::ValuesIn(kDialogKeys)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tolvane
