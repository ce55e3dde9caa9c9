// What the information windows let a user do with what they show: values that can be selected
// and copied, e-mail and web addresses that open on a click (and nothing else that does), long
// values cut at the bevel with the whole text as tooltip, and the names a screen reader says.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "commands/info_windows.h"
#include "support/fixtures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

using namespace testing;  // the test support: tolvane::testing
using testing::PrintTo;

// Takes the URLs handed to the desktop for the schemes it is installed for, so that no test
// ever starts a mail program or a browser.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void Open(const QUrl& url) { opened << url.toString(); }
};

// Every scheme a value could name, the four a link may open and those it never may.
constexpr const char* kSchemes[] = {"mailto", "http", "https", "ftp", "javascript", "file", "data", "vbscript"};

class InfoLinks : public FormTest {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, &recorder_, "Open");
  }
  void TearDown() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  // Views the entry `entry` of a file of `record` alone and runs `inside` on its window.
  void View(const Record& record, const QString& entry, const std::function<void(QWidget*)>& inside) {
    Open(RecordBytes(record));
    Select(entry);
    Answer().Then([&](QWidget* w) {
      w->activateWindow();
      QApplication::processEvents();
      inside(w);
      ClickButton(w, "SpeedButton1");
    });
    form->SpeedButton4Click();
    EXPECT_EQ(Pending(), 0u);
  }

  UrlRecorder recorder_;
};

void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A click on the middle of `label`'s text.
void Click(QLabel* label) {
  const QPoint at(label->width() / 2, label->height() / 2);
  Mouse(label, QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(label, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A drag across the whole of `label`'s text, as one selects it.
void DragAcross(QLabel* label) {
  const int y = label->height() / 2;
  Mouse(label, QEvent::MouseButtonPress, {0, y}, Qt::LeftButton);
  for (int x = 4; x <= label->width() + 4; x += 4) Mouse(label, QEvent::MouseMove, {x, y}, Qt::LeftButton);
  Mouse(label, QEvent::MouseButtonRelease, {label->width() + 4, y}, Qt::NoButton);
}

void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// Records of each kind with only the fields that matter here set.
Record PersonWith(std::string email, std::string web) {
  Record r = MakeRecord(RecordKind::Person, {"Smith"});
  r.fields[17] = std::move(email);  // email1
  r.fields[18] = std::move(web);    // ws1
  return r;
}
Record CompanyWith(std::string email, std::string web) {
  Record r = MakeRecord(RecordKind::Company, {"Acme"});
  r.fields[10] = std::move(email);
  r.fields[11] = std::move(web);
  return r;
}
Record SiteAt(std::string address) { return MakeRecord(RecordKind::Site, {"Manuals", std::move(address)}); }

struct ClickCase {
  const char* name;
  Record record;
  const char* entry;  // its list entry
  const char* value;  // the value label clicked
  const char* shown;  // what it shows, as before it could be a link
  const char* url;    // what the click opens; nullptr for nothing
};

const ClickCase kClickCases[] = {
    {"PersonMail", PersonWith("john@example.org", ""), "Smith", "email", "john@example.org", "mailto:john@example.org"},
    {"PersonWww", PersonWith("", "www.example.org"), "Smith", "website", "www.example.org", "https://www.example.org"},
    {"PersonHttp", PersonWith("", "http://example.org/john"), "Smith", "website", "http://example.org/john",
     "http://example.org/john"},
    {"CompanyFtp", CompanyWith("", "ftp://ftp.acme.example/pub"), "Acme", "website", "ftp://ftp.acme.example/pub",
     "ftp://ftp.acme.example/pub"},
    {"CompanyMail", CompanyWith("info@acme.example", ""), "Acme", "email", "info@acme.example",
     "mailto:info@acme.example"},
    // The Site's address keeps the full stop its row adds; the link leaves it out.
    {"SiteHttps", SiteAt("https://docs.example/a?b=1"), "Manuals", "address", "https://docs.example/a?b=1.",
     "https://docs.example/a?b=1"},
    // Text that is no plain address stays text.
    {"NamedMail", PersonWith("John <john@example.org>", ""), "Smith", "email", "John <john@example.org>", nullptr},
    {"MailtoAsWebSite", PersonWith("", "mailto:x"), "Smith", "website", "mailto:x", nullptr},
    {"Javascript", PersonWith("", "javascript:alert(1)"), "Smith", "website", "javascript:alert(1)", nullptr},
    {"File", CompanyWith("", "file:///etc/passwd"), "Acme", "website", "file:///etc/passwd", nullptr},
    {"Data", CompanyWith("", "data:text/html,<b>x</b>"), "Acme", "website", "data:text/html,<b>x</b>", nullptr},
    {"Vbscript", SiteAt("vbscript:msgbox(1)"), "Manuals", "address", "vbscript:msgbox(1).", nullptr},
    {"Blank", SiteAt("http://a b"), "Manuals", "address", "http://a b.", nullptr},
    {"Quote", PersonWith("", "http://example.org/\"x"), "Smith", "website", "http://example.org/\"x", nullptr},
    {"BareDomain", PersonWith("", "example.org"), "Smith", "website", "example.org", nullptr},
    {"Empty", PersonWith("", ""), "Smith", "website", "", nullptr},
    // Only the e-mail and web values are links: the name is not, whatever it holds.
    {"Name", SiteAt(""), "Manuals", "name", "Manuals.", nullptr},
};

class InfoLinkClick : public InfoLinks, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(InfoLinkClick, OpensExactlyTheAddressOfAPlainAddressAndNothingElse) {
  const ClickCase& c = GetParam();
  View(c.record, c.entry, [&](QWidget* w) {
    auto* label = Control<QLabel>(w, c.value);
    EXPECT_EQ(label->text(), c.shown);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->foregroundRole() == QPalette::Link, c.url != nullptr);
    EXPECT_EQ(label->cursor().shape(), c.url ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Click(label);
    EXPECT_EQ(recorder_.opened, c.url ? QStringList{c.url} : QStringList{});
    // A drag selects the text and opens nothing more.
    DragAcross(label);
    EXPECT_EQ(label->selectedText(), c.shown);
    EXPECT_EQ(recorder_.opened.size(), c.url ? 1 : 0);
  });
}

// A screen reader opens a link by its press action: the same address a click opens, and a
// value that is no link is no link to it either.
TEST_P(InfoLinkClick, AReadersPressActionOpensWhatAClickOpens) {
  const ClickCase& c = GetParam();
  View(c.record, c.entry, [&](QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Control<QLabel>(w, c.value));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role() == QAccessible::Link, c.url != nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    const bool pressable = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressable, c.url != nullptr);
    if (pressable) actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(recorder_.opened, c.url ? QStringList{c.url} : QStringList{});
    EXPECT_EQ(w->focusWidget(), Control<QWidget>(w, "notes1"));  // pressing moves no focus
  });
}

INSTANTIATE_TEST_SUITE_P(, InfoLinkClick, ::testing::ValuesIn(kClickCases), ByName());

struct CtrlLCase {
  const char* name;
  Record record;
  const char* entry;
  const char* url;  // what Ctrl+L opens; nullptr for nothing
};

const CtrlLCase kCtrlLCases[] = {
    {"PersonMailBeforeWeb", PersonWith("john@example.org", "www.example.org"), "Smith", "mailto:john@example.org"},
    {"PersonWebAlone", PersonWith("", "http://example.org/john"), "Smith", "http://example.org/john"},
    {"PersonWebWhenTheMailIsNoAddress", PersonWith("John <j@x.org>", "www.example.org"), "Smith",
     "https://www.example.org"},
    {"CompanyMail", CompanyWith("info@acme.example", ""), "Acme", "mailto:info@acme.example"},
    {"SiteAddress", SiteAt("https://docs.example/a"), "Manuals", "https://docs.example/a"},
    {"PersonWithout", PersonWith("", "example.org"), "Smith", nullptr},
    {"SiteWithout", SiteAt("javascript:alert(1)"), "Manuals", nullptr},
};

class InfoCtrlL : public InfoLinks, public ::testing::WithParamInterface<CtrlLCase> {};

// Ctrl+L opens the window's address as a click on it does; the focus stays in the notes, the
// window stays open, and a second Ctrl+L opens it again.
TEST_P(InfoCtrlL, OpensTheEMailAddressElseTheWebAddress) {
  const CtrlLCase& c = GetParam();
  View(c.record, c.entry, [&](QWidget* w) {
    auto* notes = Control<QWidget>(w, "notes1");
    PressKey(w, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(recorder_.opened, c.url ? QStringList{c.url} : QStringList{});
    EXPECT_EQ(w->focusWidget(), notes);
    EXPECT_TRUE(w->isVisible());
    PressKey(w, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(recorder_.opened.size(), c.url ? 2 : 0);
    PressKey(w, Qt::Key_L);  // without Ctrl, a letter in the read-only notes: nothing
    EXPECT_EQ(recorder_.opened.size(), c.url ? 2 : 0);
  });
}

INSTANTIATE_TEST_SUITE_P(, InfoCtrlL, ::testing::ValuesIn(kCtrlLCases), ByName());

// The colour of the pixels of `label` that are most unlike its background.
QColor InkOf(QLabel* label) {
  const QImage image = label->grab().toImage();
  const QColor background = label->palette().color(label->backgroundRole());
  QColor ink = background;
  int farthest = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue());
      if (d > farthest) farthest = d, ink = c;
    }
  }
  return ink;
}

TEST_F(InfoLinks, ALinkIsDrawnInTheLinkColourAndPlainTextAsBefore) {
  View(PersonWith("john@example.org", "example.org"), "Smith", [&](QWidget* w) {
    auto* link = Control<QLabel>(w, "email");
    auto* plain = Control<QLabel>(w, "website");
    EXPECT_EQ(InkOf(link), link->palette().color(QPalette::Link));
    EXPECT_EQ(InkOf(plain), plain->palette().color(QPalette::WindowText));
    EXPECT_EQ(link->font(), plain->font());
  });
}

TEST_F(InfoLinks, ASelectedValueIsCopiedWithCtrlC) {
  View(PersonWith("john@example.org", ""), "Smith", [&](QWidget* w) {
    QGuiApplication::clipboard()->setText("before");
    auto* email = Control<QLabel>(w, "email");
    DragAcross(email);
    EXPECT_EQ(w->focusWidget(), email);
    PressKey(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "john@example.org");
    EXPECT_TRUE(recorder_.opened.isEmpty());
  });
}

TEST_F(InfoLinks, AClickedValueLeavesTheTabOrderAsItWas) {
  View(PersonWith("john@example.org", ""), "Smith", [&](QWidget* w) {
    auto* notes = Control<QPlainTextEdit>(w, "notes1");
    EXPECT_EQ(w->focusWidget(), notes);
    for (QLabel* label : w->findChildren<QLabel*>())
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
    Click(Control<QLabel>(w, "Name1"));
    EXPECT_EQ(w->focusWidget(), Control<QLabel>(w, "Name1"));
    PressKey(w, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), notes);
    PressKey(w, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), notes);
  });
}

// ---- Long values ----

// Where the values must end: as far inside the bevel as the captions begin.
int RightLimit(QWidget* window) {
  const QRect bevel = Control<QWidget>(window, "Bevel1")->geometry();
  const int margin = Control<QWidget>(window, "Label1")->x() - bevel.x();
  return bevel.x() + bevel.width() - margin;
}

TEST_F(InfoLinks, ALongValueIsCutAtTheBevelAndShowsItsWholeTextAsTooltip) {
  const std::string longName(120, 'W');
  const std::string longMail = "wellington.smythe.and.partners@" + std::string(60, 'x') + ".example.org";
  Record record = PersonWith(longMail, "www.example.org");
  record.fields[16] = longName;  // company1
  View(record, "Smith", [&](QWidget* w) {
    const int limit = RightLimit(w);
    const std::pair<const char*, QString> cut[] = {
        {"company", QString::fromStdString(longName + ".")}, {"email", QString::fromStdString(longMail)}};
    for (const auto& [name, whole] : cut) {
      SCOPED_TRACE(name);
      auto* label = Control<QLabel>(w, name);
      EXPECT_LE(label->x() + label->width(), limit);
      EXPECT_GT(label->width(), limit - label->x() - 20);  // it fills the room it has
      EXPECT_EQ(label->width(), label->sizeHint().width());
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
      EXPECT_TRUE(whole.startsWith(label->text().chopped(1)));
      EXPECT_EQ(label->toolTip(), whole);
      EXPECT_EQ(label->accessibleName().section(": ", 1), whole);
    }
    // Cut, the address still opens whole.
    Click(Control<QLabel>(w, "email"));
    EXPECT_EQ(recorder_.opened, QStringList{QString::fromStdString("mailto:" + longMail)});
    // A short value is as it was: its whole text, sized to it, without a tooltip.
    auto* website = Control<QLabel>(w, "website");
    EXPECT_EQ(website->text(), "www.example.org");
    EXPECT_EQ(website->width(), website->sizeHint().width());
    EXPECT_TRUE(website->toolTip().isEmpty());
  });
}

TEST(InfoValueLength, AValueThatJustFitsIsNotCut) {
  // The longest text of W that fits the room of the company value, and one more W.
  Record record = MakeRecord(RecordKind::Person, {"Smith"});
  std::unique_ptr<InfoWindow> window = MakeInfoWindow(record, nullptr);
  auto* label = Control<QLabel>(window.get(), "company");
  const int room = RightLimit(window.get()) - label->x();
  std::string fits;
  while (label->fontMetrics().horizontalAdvance(QString::fromStdString(fits + "W.")) <= room - 2) fits += 'W';
  for (const std::string& value : {fits, fits + "WW"}) {
    record.fields[16] = value;
    window = MakeInfoWindow(record, nullptr);
    label = Control<QLabel>(window.get(), "company");
    const bool cut = value.size() > fits.size();
    SCOPED_TRACE(value.size());
    EXPECT_EQ(label->text() == QString::fromStdString(value + "."), !cut);
    EXPECT_EQ(label->toolTip().isEmpty(), !cut);
    EXPECT_LE(label->x() + label->width(), RightLimit(window.get()));
  }
}

// ---- Screen readers ----

QString ReaderName(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

TEST(InfoReaderNames, EachValueIsCaptionAndValueAndTheButtonItsCaption) {
  Record smith = SmithPerson();
  smith.fields[17] = "john@example.org";
  const std::pair<Record, std::vector<std::pair<const char*, const char*>>> cases[] = {
      {smith,
       {{"Name1", "Name: John Smith."}, {"aka", "Also Known As: Jo."}, {"dob", "Date Of Birth: 1970-01-01."},
        {"address", "Address"}, {"cspc", "City, State/Province, Country: ?, ?, ?."}, {"zip", "Zip/Postal Code"},
        {"phone", "Phone Number(s)"}, {"fax", "Fax Number"}, {"job", "Job Title"}, {"company", "Company"},
        {"email", "E-Mail Address: john@example.org"}, {"website", "Web Site"}}},
      {AcmeCompany(), {{"name", "Name: Acme."}, {"address", "Address: 1 Road."}, {"cspc", "City, State/Province, Country: ?, ?, ?."}}},
      {ManualsSite(), {{"name", "Name: Manuals."}, {"address", "Address: docs/index."}}},
  };
  for (const auto& [record, names] : cases) {
    const std::unique_ptr<InfoWindow> window = MakeInfoWindow(record, nullptr);
    SCOPED_TRACE(window->objectName().toStdString());
    window->show();
    for (const auto& [value, name] : names) EXPECT_EQ(ReaderName(Control<QWidget>(window.get(), value)), name) << value;
    EXPECT_EQ(ReaderName(Control<QWidget>(window.get(), "SpeedButton1")), "Ok");
    EXPECT_EQ(ReaderName(Control<QWidget>(window.get(), "notes1")), "Notes");
  }
}

// The names of what a screen reader finds in `face` and below it, in the tree's order.
void ReaderTree(QAccessibleInterface* face, QStringList& names) {
  for (int i = 0; i < face->childCount(); ++i) {
    QAccessibleInterface* child = face->child(i);
    if (!child) continue;
    EXPECT_EQ(face->indexOfChild(child), i);
    EXPECT_EQ(child->parent() ? child->parent()->object() : nullptr, face->object());
    names << child->text(QAccessible::Name);
    ReaderTree(child, names);
  }
}

// Each value is read once, as "Caption: value": the captions in front of the values are not
// in the tree, the notes' caption and the rest are.
TEST(InfoReaderNames, EachRowIsReadOnceByItsValue) {
  Record smith = SmithPerson();
  smith.fields[17] = "john@example.org";
  for (const Record& record : {smith, AcmeCompany(), ManualsSite()}) {
    const std::unique_ptr<InfoWindow> window = MakeInfoWindow(record, nullptr);
    SCOPED_TRACE(window->objectName().toStdString());
    window->show();
    QStringList names;
    ReaderTree(QAccessible::queryAccessibleInterface(window.get()), names);
    const std::vector<InfoRow> rows = InfoRows(record);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const QString caption = QString::fromLatin1(rows[i].caption);
      EXPECT_FALSE(names.contains(caption)) << rows[i].caption;
      EXPECT_EQ(names.count(ReaderName(Control<QWidget>(window.get(), rows[i].value))), 1) << rows[i].value;
      // Left out for readers only: the caption is shown as before.
      EXPECT_TRUE(Control<QLabel>(window.get(), ("Label" + std::to_string(i + 1)).c_str())->isVisible());
      EXPECT_EQ(Control<QLabel>(window.get(), ("Label" + std::to_string(i + 1)).c_str())->text(), caption);
    }
    // The panel that holds the rows keeps the role Qt gives a frame.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control<QWidget>(window.get(), "Panel1"))->role(),
              QAccessible::Border);
    EXPECT_EQ(names.count("Description/Notes/Comments..."), 1);
    EXPECT_EQ(names.count("Notes"), 1);
    EXPECT_EQ(names.count("Ok"), 1);
  }
}

}  // namespace
}  // namespace tolvane

#include "info_links_test.moc"
