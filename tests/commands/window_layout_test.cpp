// Every window against its layout tables: the window's name, caption and fixed client size,
// and for each control its name, kind, place and size, text, font, tooltip and whether it
// takes the keyboard focus; the tab order; the frame. Then the dialog convention that every
// dialog follows: Ok or Yes accepts, Cancel, No and the close box cancel, Enter and Escape
// close nothing, and Enter in a notes memo starts a new line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <limits>
#include <set>
#include <span>

#include "app/main_window.h"
#include "commands/about_box.h"
#include "commands/confirm_dialog.h"
#include "commands/entry_dialogs.h"
#include "commands/info_windows.h"
#include "commands/kind_chooser.h"
#include "commands/pictures.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

// Lets GoogleTest print places and sizes in its messages.
static void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
static void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }

namespace tolvane {
namespace {

using testing::PrintTo;

enum class Kind { Picture, Panel, Bevel, Label, Edit, Memo, ReadOnlyMemo, Radio, Button, List };

// A font as the tables give it: character height in pixels, "MS Serif" or "MS Sans Serif".
struct Font {
  int pixels = 11;
  bool serif = false;
  bool bold = false;
};
constexpr Font kWindowFont{11};
constexpr Font kButtonFont{19};

// One control. A width of 0 means sized to its text; a height of 0 with it, that the tables
// give no height either. A null text is one the tables leave open.
struct Expected {
  std::string name;
  Kind kind;
  int left, top, width, height;
  const char* text = nullptr;
  Font font = kWindowFont;
  const char* tooltip = "";
  bool inPanel = false;
};

// A window made for one test, with the contact files the main window needs.
struct Built {
  std::unique_ptr<testing::TempDir> dir;
  std::unique_ptr<ContactFiles> files;
  std::unique_ptr<QWidget> window;
};

struct Window {
  std::string name;  // the test's name
  std::function<Built()> make;
  const char* objectName;
  const char* caption;
  int width, height;  // of the client area
  std::vector<Expected> controls;
  QStringList tabOrder;
};

// ---- The windows' tables ----

Built MakeMainWindow() {
  Built b;
  b.dir = std::make_unique<testing::TempDir>();
  b.files = std::make_unique<ContactFiles>(b.dir->path());
  b.window = std::make_unique<TForm1>(*b.files);
  return b;
}

template <typename Dialog>
Built MakeDialog() {
  Built b;
  b.window = std::make_unique<Dialog>(nullptr);
  return b;
}

// A record of `kind` with every field set, so that every value label has text.
Record FullRecord(RecordKind kind) {
  Record record = testing::MakeRecord(kind, {});
  for (std::size_t i = 0; i < record.fields.size(); ++i) record.fields[i] = "value " + std::to_string(i);
  record.notes = "first\r\nsecond";
  return record;
}

template <typename Info>
Built MakeInfo(RecordKind kind) {
  Built b;
  b.window = std::make_unique<Info>(nullptr, FullRecord(kind));
  return b;
}

Window MainWindow() {
  auto button = [](const char* name, int top, const char* text, const char* tooltip, bool serif = false) {
    return Expected{name, Kind::Button, 440, top, 113, 33, text, {19, serif}, tooltip};
  };
  return {"TForm1", MakeMainWindow, "Form1", "Tolvane", 561, 241,
          {
              {"Image1", Kind::Picture, 0, 0, 561, 241},
              {"index1", Kind::List, 8, 8, 417, 225, nullptr, {13}},
              button("SpeedButton1", 24, "Add", "Add A Record To The Index", true),
              button("SpeedButton2", 56, "Delete", "Delete A Record From The Index"),
              button("SpeedButton3", 88, "Edit", "Edit A Record From The Index"),
              button("SpeedButton4", 120, "View", "View A Record From The Index"),
              button("SpeedButton5", 152, "About", "About Tolvane"),
              button("SpeedButton6", 184, "Exit", "Exit The Program"),
          },
          {"index1"}};
}

Window KindChooser() {
  return {"Taddwhat", MakeDialog<Taddwhat>, "addwhat", "Add What?", 257, 162,
          {
              {"Bevel1", Kind::Bevel, 8, 8, 241, 97},
              {"RadioButton1", Kind::Radio, 48, 24, 113, 17, "Add a Person"},
              {"RadioButton2", Kind::Radio, 48, 48, 113, 17, "Add a Company"},
              {"RadioButton3", Kind::Radio, 48, 72, 161, 17, "Add a Web Site, FTP Site..."},
              {"SpeedButton1", Kind::Button, 72, 120, 113, 33, "Ok", kButtonFont},
          },
          {"RadioButton1", "RadioButton2", "RadioButton3"}};
}

Window Confirmation() {
  return {"Tconfirm2", MakeDialog<Tconfirm2>, "confirm2", "Confirmation", 409, 129,
          {
              {"Label1", Kind::Label, 32, 32, 343, 16,
               "Are you sure you want to delete that record from the index?", {13}},
              {"Bevel1", Kind::Bevel, 8, 8, 393, 65},
              {"SpeedButton1", Kind::Button, 48, 80, 129, 41, "Yes", kButtonFont},
              {"SpeedButton2", Kind::Button, 232, 80, 129, 41, "No", kButtonFont},
          },
          {}};
}

Window AboutBox() {
  auto text = [](const char* name, int left, int top, int pixels, const char* shown) {
    return Expected{name, Kind::Label, left, top, 0, 0, shown, {pixels}, "", true};
  };
  return {"Tabout1", MakeDialog<Tabout1>, "about1", "About", 417, 233,
          {
              {"Image1", Kind::Picture, 0, 0, 417, 233},
              {"Panel1", Kind::Panel, 8, 8, 401, 217},
              text("Label1", 24, 16, 19, "The Tolvane"),
              text("Label2", 112, 48, 17, nullptr),
              text("Label3", 19, 80, 13, "If you have any questions regarding this, or any other products"),
              text("Label4", 24, 104, 13, nullptr),
              {"SpeedButton1", Kind::Button, 88, 176, 225, 33, "Ok", kButtonFont, "", true},
          },
          {}};
}

// Where an entry-dialog field and its label stand in one dialog: the field's top, the
// label's left, top and object name. A top of 0: the dialog has no such field; no label
// name: the field shares the label before it (the second and third nick names).
struct At {
  int top = 0;
  int labelLeft = 0, labelTop = 0;
  const char* labelName = nullptr;
};

// The fields of the three entry dialogs, in tab order, with the place of each in the Person,
// Company and Site dialog. Left, size and label text are the same in every dialog that has
// the field.
struct Field {
  const char* name;
  Kind kind;
  int left, width, height;
  const char* label;
  At person, company, site;
};

constexpr Field kFields[] = {
    {"Name1", Kind::Edit, 72, 521, 21, "Name:", {}, {16, 16, 16, "Label1"}, {}},
    {"Name1", Kind::Edit, 104, 489, 21, "Name/Title:", {}, {}, {16, 16, 16, "Label1"}},
    {"lastname1", Kind::Edit, 104, 193, 21, "Last Name:", {16, 16, 16, "Label1"}, {}, {}},
    {"firstname1", Kind::Edit, 400, 193, 21, "First Name:", {16, 312, 16, "Label2"}, {}, {}},
    {"nick1", Kind::Edit, 112, 73, 21, "Nick Names:", {40, 16, 40, "Label3"}, {}, {}},
    {"nick2", Kind::Edit, 192, 73, 21, "Nick Names:", {40}, {}, {}},
    {"nick3", Kind::Edit, 272, 73, 21, "Nick Names:", {40}, {}, {}},
    {"dob1", Kind::Edit, 464, 129, 21, "Date Of Birth:", {40, 360, 40, "Label5"}, {}, {}},
    {"address1", Kind::Edit, 88, 369, 21, "Address:", {64, 16, 64, "Label4"}, {40, 16, 40, "Label2"}, {}},
    {"Address1", Kind::Edit, 88, 505, 21, "Address:", {}, {}, {40, 16, 40, "Label2"}},
    {"apt1", Kind::Edit, 528, 65, 21, "Apt. #:", {64, 472, 64, "aptnum1"}, {40, 472, 40, "aptnum1"}, {}},
    {"city1", Kind::Edit, 56, 105, 21, "City:", {88, 16, 88, "Label6"}, {64, 16, 64, "Label6"}, {}},
    {"state1", Kind::Edit, 288, 105, 21, "State/Province:", {88, 176, 88, "Label7"}, {64, 176, 64, "Label7"}, {}},
    {"country1", Kind::Edit, 472, 121, 21, "Country", {88, 408, 88, "Label8"}, {64, 408, 64, "Label8"}, {}},
    {"zip1", Kind::Edit, 136, 121, 21, "Zip/Postal Code", {112, 16, 112, "Label17"}, {88, 16, 88, "Label17"}, {}},
    {"phone1", Kind::Edit, 424, 169, 21, "Phone #:", {112, 352, 112, "Label13"}, {88, 352, 88, "Label13"}, {}},
    {"phone2", Kind::Edit, 160, 169, 21, "Alternate Phone #:", {136, 16, 136, "Label14"}, {112, 16, 112, "Label14"}, {}},
    {"fax1", Kind::Edit, 424, 169, 21, "Fax #:", {136, 368, 136, "Label15"}, {112, 376, 112, "Label15"}, {}},
    {"title1", Kind::Edit, 88, 137, 21, "Job Title:", {160, 16, 160, "Label10"}, {}, {}},
    {"company1", Kind::Edit, 320, 273, 21, "Company:", {160, 240, 160, "Label9"}, {}, {}},
    {"email1", Kind::Edit, 136, 457, 21, "E-Mail Address:", {184, 16, 184, "Label11"}, {136, 16, 136, "Label11"}, {}},
    {"ws1", Kind::Edit, 96, 497, 21, "Web Site:", {208, 16, 208, "Label12"}, {160, 16, 160, "Label12"}, {}},
    {"notes1", Kind::Memo, 16, 577, 81, "Description/Comments/Notes:", {256, 16, 232, "Label16"},
     {208, 16, 184, "Label16"}, {88, 16, 64, "Label16"}},
};

template <typename Dialog>
Window EntryWindow(std::string name, At Field::*in, const char* objectName, const char* caption,
                   int height, int bevelHeight, int buttonsTop) {
  Window w{std::move(name), MakeDialog<Dialog>, objectName, caption, 609, height,
           {{"Bevel1", Kind::Bevel, 8, 8, 593, bevelHeight}}, {}};
  for (const Field& f : kFields) {
    const At& at = f.*in;
    if (!at.top) continue;
    if (at.labelName)
      w.controls.push_back({at.labelName, Kind::Label, at.labelLeft, at.labelTop, 0, 20, f.label, {16}});
    w.controls.push_back({f.name, f.kind, f.left, at.top, f.width, f.height, ""});
    w.tabOrder << f.name;
  }
  w.controls.push_back({"SpeedButton1", Kind::Button, 96, buttonsTop, 145, 41, "Ok", kButtonFont});
  w.controls.push_back({"SpeedButton2", Kind::Button, 368, buttonsTop, 145, 41, "Cancel", kButtonFont});
  return w;
}

// The rows of the information windows, top to bottom: the caption, the value label beside it
// (none beside the notes caption, whose memo lies below it), and the row's top in the
// Person, Company and Site window. The caption labels are numbered Label1 upwards in each
// window.
struct Row {
  const char* caption;
  const char* value;
  int person, company, site;
};

constexpr int kAbsent = 0;  // the window lacks the row

constexpr Row kRows[] = {
    {"Name:", "Name1", 16, kAbsent, kAbsent},
    {"Name:", "name", kAbsent, 16, 16},
    {"Also Known As:", "aka", 32, kAbsent, kAbsent},
    {"Date Of Birth:", "dob", 48, kAbsent, kAbsent},
    {"Address:", "address", 64, 32, 32},
    {"City, State/Province, Country:", "cspc", 80, 48, kAbsent},
    {"Zip/Postal Code:", "zip", 96, 64, kAbsent},
    {"Phone Number(s):", "phone", 112, 80, kAbsent},
    {"Fax Number:", "fax", 128, 96, kAbsent},
    {"Job Title:", "job", 144, kAbsent, kAbsent},
    {"Company:", "company", 160, kAbsent, kAbsent},
    {"E-Mail Address:", "email", 176, 112, kAbsent},
    {"Web Site:", "website", 192, 128, kAbsent},
    {"Description/Notes/Comments...", nullptr, 208, 144, 48},
};

// What differs between the three information windows.
struct InfoSizes {
  int width, height, panelHeight, bevelHeight, notesTop, buttonTop;
};

template <typename Info>
Window InfoWindow(std::string name, int Row::*in, const char* objectName, RecordKind kind, InfoSizes s) {
  Window w{std::move(name), [kind] { return MakeInfo<Info>(kind); }, objectName, "Information", s.width, s.height,
           {
               {"Image1", Kind::Picture, 0, 0, s.width, s.height},
               {"Panel1", Kind::Panel, 8, 8, 513, s.panelHeight},
               {"Bevel1", Kind::Bevel, 8, 8, 497, s.bevelHeight, nullptr, kWindowFont, "", true},
           },
           {"notes1"}};
  int caption = 0;
  for (const Row& row : kRows) {
    const int y = row.*in;
    if (!y) continue;
    w.controls.push_back({"Label" + std::to_string(++caption), Kind::Label, 16, y, 0, 0, row.caption, kWindowFont, "", true});
    if (row.value)
      w.controls.push_back({row.value, Kind::Label, 168, y, 0, 0, nullptr, {11, false, true}, "", true});
  }
  w.controls.push_back({"notes1", Kind::ReadOnlyMemo, 16, s.notesTop, 481, 65, nullptr, kWindowFont, "", true});
  w.controls.push_back({"SpeedButton1", Kind::Button, 192, s.buttonTop, 129, 41, "Ok", kButtonFont, "", true});
  return w;
}

std::vector<Window> Windows() {
  std::vector<Window> windows = {
      MainWindow(),
      KindChooser(),
      EntryWindow<Tadd>("Tadd", &Field::person, "add", "Person", 401, 337, 352),
      EntryWindow<Tadd2>("Tadd2", &Field::company, "add2", "Company", 353, 289, 305),
      EntryWindow<Tadd3>("Tadd3", &Field::site, "add3", "Web Site, Ftp Site...", 233, 169, 184),
      Confirmation(),
      // The information windows' object names follow their class names, as the others' do.
      InfoWindow<Tinfo_1>("Tinfo_1", &Row::person, "info_1", RecordKind::Person, {529, 369, 353, 289, 224, 304}),
      InfoWindow<Tinfo_2>("Tinfo_2", &Row::company, "info_2", RecordKind::Company, {530, 305, 289, 225, 160, 241}),
      InfoWindow<Tinfo_3>("Tinfo_3", &Row::site, "info_3", RecordKind::Site, {530, 210, 193, 129, 64, 145}),
      AboutBox(),
  };
  return windows;
}


// ---- Checking a window ----

bool TakesFocus(Kind kind) {
  switch (kind) {
    case Kind::Edit:
    case Kind::Memo:
    case Kind::ReadOnlyMemo:
    case Kind::Radio:
    case Kind::List: return true;
    default: return false;
  }
}

// The glyph a button shows by its caption: the check mark on Ok and Yes, the prohibition sign
// on Cancel and No, none on the main window's buttons.
QImage GlyphImage(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }
std::optional<QImage> GlyphFor(const QString& caption) {
  if (caption == "Ok" || caption == "Yes") return GlyphImage(GlyphIcon(OkGlyph));
  if (caption == "Cancel" || caption == "No") return GlyphImage(GlyphIcon(CancelGlyph));
  return std::nullopt;
}

void ExpectKind(QWidget* c, Kind kind) {
  switch (kind) {
    case Kind::Picture: {
      auto* picture = qobject_cast<QLabel*>(c);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->pixmap().size(), QSize(640, 480));
      EXPECT_FALSE(picture->hasScaledContents());
      EXPECT_EQ(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
      // The picture lies beneath every other control.
      EXPECT_EQ(c->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), c);
      return;
    }
    case Kind::Panel:
    case Kind::Bevel: {
      auto* frame = qobject_cast<QFrame*>(c);
      ASSERT_TRUE(frame);
      EXPECT_STREQ(c->metaObject()->className(), "QFrame");
      EXPECT_EQ(frame->frameShape(), kind == Kind::Panel ? QFrame::Panel : QFrame::Box);
      EXPECT_EQ(frame->frameShadow(), kind == Kind::Panel ? QFrame::Raised : QFrame::Sunken);
      return;
    }
    case Kind::Label: {
      auto* label = qobject_cast<QLabel*>(c);
      ASSERT_TRUE(label);
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_FALSE(label->wordWrap());
      EXPECT_TRUE(label->pixmap().isNull());
      return;
    }
    case Kind::Edit: {
      auto* edit = qobject_cast<QLineEdit*>(c);
      ASSERT_TRUE(edit);
      EXPECT_FALSE(edit->isReadOnly());
      EXPECT_TRUE(edit->hasFrame());
      EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max());
      EXPECT_TRUE(edit->inputMask().isEmpty());
      return;
    }
    case Kind::Memo:
    case Kind::ReadOnlyMemo: {
      auto* memo = qobject_cast<QPlainTextEdit*>(c);
      ASSERT_TRUE(memo);
      const bool readOnly = kind == Kind::ReadOnlyMemo;
      EXPECT_EQ(memo->isReadOnly(), readOnly);
      EXPECT_EQ(memo->frameShape() == QFrame::NoFrame, readOnly);  // flat, or a sunken border
      EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_TRUE(memo->tabChangesFocus());
      if (readOnly) {
        EXPECT_TRUE(memo->textInteractionFlags().testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
      }
      return;
    }
    case Kind::Radio: {
      auto* radio = qobject_cast<QRadioButton*>(c);
      ASSERT_TRUE(radio);
      EXPECT_TRUE(radio->autoExclusive());
      return;
    }
    case Kind::Button: {
      auto* button = qobject_cast<QPushButton*>(c);
      ASSERT_TRUE(button);
      EXPECT_FALSE(button->isFlat());  // a raised face
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
      EXPECT_TRUE(button->shortcut().isEmpty());
      EXPECT_FALSE(button->text().contains('&'));
      if (const auto glyph = GlyphFor(button->text())) {
        ASSERT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
        EXPECT_EQ(GlyphImage(button->icon()), *glyph);
      } else {
        EXPECT_TRUE(button->icon().isNull());
      }
      return;
    }
    case Kind::List: {
      auto* list = qobject_cast<QListView*>(c);
      ASSERT_TRUE(list);
      EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
      EXPECT_EQ(list->frameShape(), QFrame::Box);
      EXPECT_EQ(list->frameShadow(), QFrame::Plain);
      EXPECT_EQ(list->lineWidth(), 1);
      return;
    }
  }
}

QString TextOf(QWidget* c) {
  if (auto* label = qobject_cast<QLabel*>(c)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(c)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(c)) return edit->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) return memo->toPlainText();
  return {};
}

void ExpectControl(QWidget* window, const Expected& e) {
  SCOPED_TRACE(e.name);
  auto* c = window->findChild<QWidget*>(QString::fromStdString(e.name));
  ASSERT_TRUE(c) << "no control " << e.name;
  QWidget* panel = window->findChild<QWidget*>(QStringLiteral("Panel1"));
  EXPECT_EQ(c->parentWidget(), e.inPanel ? panel : window);
  ExpectKind(c, e.kind);

  EXPECT_EQ(c->pos(), QPoint(e.left, e.top));
  if (e.kind == Kind::Picture) {  // at least as large as the client area
    EXPECT_GE(c->width(), e.width);
    EXPECT_GE(c->height(), e.height);
  } else if (e.width) {
    EXPECT_EQ(c->size(), QSize(e.width, e.height));
  } else {  // sized to its text
    EXPECT_EQ(c->width(), c->sizeHint().width());
    EXPECT_EQ(c->height(), e.height ? e.height : c->sizeHint().height());
  }
  if (e.text) {
    EXPECT_EQ(TextOf(c), QString::fromLatin1(e.text));
  }

  EXPECT_EQ(c->font().pixelSize(), e.font.pixels);
  EXPECT_EQ(c->font().family(), e.font.serif ? "MS Serif" : "MS Sans Serif");
  EXPECT_EQ(c->font().styleHint(), e.font.serif ? QFont::Serif : QFont::SansSerif);
  EXPECT_EQ(c->font().bold(), e.font.bold);
  EXPECT_EQ(c->toolTip(), QString::fromLatin1(e.tooltip));
  EXPECT_EQ(c->focusPolicy() != Qt::NoFocus, TakesFocus(e.kind)) << "focus policy " << c->focusPolicy();
}

// The named controls of `window`, Qt's own inner widgets and the windows it owns left out.
std::set<QString> ControlNames(const QWidget* window) {
  std::set<QString> names;
  for (const QWidget* c : window->findChildren<QWidget*>()) {
    if (c->window() != window) continue;  // a window of its own (the list's menu) is no control
    if (!c->objectName().isEmpty() && !c->objectName().startsWith("qt_")) names.insert(c->objectName());
  }
  return names;
}

// The controls that Tab visits, in order, starting after the window itself.
QStringList TabOrder(QWidget* window) {
  QStringList order;
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
    if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
      order << w->objectName();
  }
  return order;
}

class WindowLayout : public ::testing::TestWithParam<Window> {};

TEST_P(WindowLayout, MatchesItsTables) {
  const Window& expected = GetParam();
  Built built = expected.make();
  QWidget* window = built.window.get();
  window->show();

  EXPECT_EQ(window->objectName(), expected.objectName);
  EXPECT_EQ(window->windowTitle(), expected.caption);
  const QSize client(expected.width, expected.height);
  EXPECT_EQ(window->size(), client);
  EXPECT_EQ(window->minimumSize(), client);
  EXPECT_EQ(window->maximumSize(), client);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(window->font().pixelSize(), 11);
  EXPECT_EQ(window->font().family(), "MS Sans Serif");
  EXPECT_TRUE(window->toolTip().isEmpty());

  std::set<QString> names;
  for (const Expected& e : expected.controls) {
    names.insert(QString::fromStdString(e.name));
    ExpectControl(window, e);
  }
  EXPECT_EQ(ControlNames(window), names) << "the window has controls the tables do not give, or lacks some";
  EXPECT_EQ(TabOrder(window), expected.tabOrder);
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowLayout, ::testing::ValuesIn(Windows()), testing::ByName());

// The About box's own wording: the credit names the Tolvane project, and the contact line
// gives an address under the reserved example.org domain.
TEST(AboutBoxText, CreditsTheProjectAndGivesAReservedAddress) {
  Tabout1 about(nullptr);
  const QString credit = Control<QLabel>(&about, "Label2")->text();
  const QString contact = Control<QLabel>(&about, "Label4")->text();
  EXPECT_TRUE(credit.contains("Tolvane project")) << credit.toStdString();
  EXPECT_TRUE(contact.contains("Tolvane")) << contact.toStdString();
  EXPECT_TRUE(contact.contains(QRegularExpression("[a-z]+@example\\.org"))) << contact.toStdString();
  for (const QString& line : {credit, contact}) EXPECT_FALSE(line.contains('\n'));
}

// ---- The dialog convention ----

// Shows `dialog` modally and runs `whileOpen` inside its event loop; a dialog still open after
// that is closed from its title bar. Returns the dialog's result.
int RunModal(QDialog* dialog, const std::function<void()>& whileOpen) {
  QTimer::singleShot(0, dialog, [&] {
    whileOpen();
    if (dialog->isVisible()) dialog->close();
  });
  return dialog->exec();
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

struct Key {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
};
const Key kClosingKeys[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter"},
    {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
    {Qt::Key_Escape, Qt::NoModifier, "Escape"},
};

std::vector<Window> Dialogs() {
  std::vector<Window> dialogs = Windows();
  std::erase_if(dialogs, [](const Window& w) { return w.name == "TForm1"; });
  return dialogs;
}

class DialogConvention : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override {
    built_ = GetParam().make();
    dialog_ = qobject_cast<QDialog*>(built_.window.get());
    ASSERT_TRUE(dialog_);
  }
  Built built_;
  QDialog* dialog_ = nullptr;
  testing::ModalWatchdog watchdog_;
};

TEST_P(DialogConvention, EnterAndEscapeCloseNothing) {
  // The keys go to each control that can hold the focus, and to the window itself.
  std::vector<QWidget*> targets = {dialog_};
  for (const QString& name : GetParam().tabOrder) targets.push_back(dialog_->findChild<QWidget*>(name));
  const int result = RunModal(dialog_, [&] {
    for (QWidget* target : targets) {
      target->setFocus();
      for (const Key& key : kClosingKeys) {
        PressKey(target, key.key, key.modifiers);
        EXPECT_TRUE(dialog_->isVisible()) << key.name << " in " << target->objectName().toStdString()
                                          << " closed the window";
      }
    }
  });
  EXPECT_EQ(result, QDialog::Rejected);  // closed from the title bar in the end
}

TEST_P(DialogConvention, TheCloseBoxCancels) {
  bool wasOpen = false;
  const int result = RunModal(dialog_, [&] {
    wasOpen = dialog_->isVisible();
    EXPECT_TRUE(dialog_->close());
  });
  EXPECT_TRUE(wasOpen);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_P(DialogConvention, OkAndYesAcceptCancelAndNoReject) {
  const QList<QPushButton*> buttons = dialog_->findChildren<QPushButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  for (QPushButton* button : buttons) {
    SCOPED_TRACE(button->text().toStdString());
    const bool accepts = button->text() == "Ok" || button->text() == "Yes";
    ASSERT_TRUE(accepts || button->text() == "Cancel" || button->text() == "No");
    bool closed = false;
    const int result = RunModal(dialog_, [&] {
      button->click();
      closed = !dialog_->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, accepts ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST_P(DialogConvention, OpensCentredWithTheFocusInTheFirstField) {
  const QStringList& order = GetParam().tabOrder;
  RunModal(dialog_, [&] {
    const QRect screen = dialog_->screen()->availableGeometry();
    const QPoint offset = dialog_->frameGeometry().center() - screen.center();
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
    dialog_->activateWindow();
    QApplication::processEvents();
    const QWidget* focus = QApplication::focusWidget();
    const QString focused = focus && focus != dialog_ ? focus->objectName() : QString();
    EXPECT_EQ(focused, order.isEmpty() ? QString() : order.first());
  });
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogConvention, ::testing::ValuesIn(Dialogs()), testing::ByName());

// Enter in the notes memo starts a new line, which Ok hands on as CR LF, and leaves the dialog
// open; in the information windows' read-only memo it changes nothing.
TEST(NotesMemo, EnterStartsANewLineInTheEntryDialogsOnly) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    QString expected;  // the memo's text after "ab" and Enter
  };
  const Record site{RecordKind::Site, {"n", "a"}, "ab"};
  const Case cases[] = {
      {"Tadd", [] { return std::make_unique<Tadd>(nullptr); }, "ab\n"},
      {"Tadd2", [] { return std::make_unique<Tadd2>(nullptr); }, "ab\n"},
      {"Tadd3", [] { return std::make_unique<Tadd3>(nullptr); }, "ab\n"},
      {"Tinfo_3", [&] { return std::make_unique<Tinfo_3>(nullptr, site); }, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QDialog> dialog = c.make();
    auto* notes = Control<QPlainTextEdit>(dialog.get(), "notes1");
    if (!notes->isReadOnly()) notes->setPlainText("ab");
    notes->moveCursor(QTextCursor::End);
    const int result = RunModal(dialog.get(), [&] {
      notes->setFocus();
      PressKey(notes, Qt::Key_Return);
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(notes->toPlainText(), c.expected);
      Control<QPushButton>(dialog.get(), "SpeedButton1")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    if (auto* entry = dynamic_cast<EntryDialog*>(dialog.get())) {
      EXPECT_EQ(entry->record().notes, "ab\r\n");
    }
  }
}

}  // namespace
}  // namespace tolvane
