#include "commands/info_windows.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QUrl>
#include <vector>

#include "commands/ansi_text.h"
#include "text/info_phrases.h"
#include "commands/reader_tree.h"
#include "commands/value_links.h"

namespace tolvane {

// The sizes that differ between the three windows; the rest is common.
struct InfoLayout {
  const char* objectName;
  int width, height;  // client area
  int panelHeight, bevelHeight, notesTop, buttonTop;
};

namespace {

constexpr InfoLayout kPerson{"info_1", 529, 369, 353, 289, 224, 304};
constexpr InfoLayout kCompany{"info_2", 530, 305, 289, 225, 160, 241};
constexpr InfoLayout kSite{"info_3", 530, 210, 193, 129, 64, 145};

constexpr const char* kCaptionNames[] = {"Label1", "Label2",  "Label3",  "Label4", "Label5",
                                         "Label6", "Label7",  "Label8",  "Label9", "Label10",
                                         "Label11", "Label12", "Label13"};
constexpr FontSpec kValueFont{Face::SansSerif, 11, true};
constexpr int kRowHeight = 16, kFirstRow = 16;
constexpr int kBevelLeft = 8, kBevelWidth = 497, kCaptionLeft = 16, kValueLeft = 168;
// The values and the notes end as far inside the bevel as the captions begin.
constexpr int kInnerRight = kBevelLeft + kBevelWidth - (kCaptionLeft - kBevelLeft);

ControlSpec InPanel(ControlSpec spec) {
  spec.inPanel = true;
  return spec;
}

std::vector<ControlSpec> ControlsOf(const InfoLayout& layout, const std::vector<InfoRow>& rows) {
  std::vector<ControlSpec> controls = {
      {ControlType::Picture, "Image1", 0, 0, layout.width, layout.height},
      {ControlType::Panel, "Panel1", 8, 8, 513, layout.panelHeight},
      InPanel({ControlType::Bevel, "Bevel1", kBevelLeft, 8, kBevelWidth, layout.bevelHeight}),
  };
  int y = kFirstRow;
  std::size_t caption = 0;
  for (const InfoRow& row : rows) {
    controls.push_back(InPanel({ControlType::Label, kCaptionNames[caption++], kCaptionLeft, y, 0, 0, row.caption}));
    controls.push_back(InPanel({ControlType::Label, row.value, kValueLeft, y, 0, 0, "", kValueFont}));
    y += kRowHeight;
  }
  controls.push_back(
      InPanel({ControlType::Label, kCaptionNames[caption], kCaptionLeft, y, 0, 0, "Description/Notes/Comments..."}));
  controls.push_back(InPanel({ControlType::ReadOnlyMemo, kNotesName, kCaptionLeft, layout.notesTop,
                              kInnerRight - kCaptionLeft, 65, "Notes"}));
  controls.push_back(InPanel({ControlType::Button, "SpeedButton1", 192, layout.buttonTop, 129, 41, "Ok",
                              {Face::SansSerif, 19}, Glyph::Ok}));
  return controls;
}

// A click on a value gives it the keyboard focus, though Tab passes it by, so that Ctrl+C
// copies what the mouse selected there; a click that selected nothing on a link opens it.
class ValueClicks : public QObject {
 public:
  ValueClicks(QLabel* label, QUrl url) : QObject(label), label_(label), url_(std::move(url)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
      label_->setFocus(Qt::MouseFocusReason);
      pressedAt_ = at;
    } else if (!url_.isEmpty() && !label_->hasSelectedText() &&
               (at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
      OpenLink(url_);
    }
    return false;
  }

 private:
  QLabel* label_;
  QUrl url_;
  QPoint pressedAt_;
};

// "Caption: value", as a screen reader should say the row; the caption alone when empty.
QString NameForReaders(const char* caption, const QString& value) {
  QString name = QString::fromLatin1(caption);
  if (name.endsWith(u':')) name.chop(1);
  return value.isEmpty() ? name : name + ": " + value;
}

// The row's text, cut with an ellipsis where the bevel ends, the whole of it then as the
// tooltip; selectable and copyable; a link when `url` is an address to open. A screen reader
// says the row once, by the value's name, and passes over `caption`.
void ShowValue(QLabel* caption, QLabel* value, const InfoRow& row, const QUrl& link) {
  const QString text = FromAnsi(row.text);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  value->setFocusPolicy(Qt::NoFocus);  // out of the Tab order, which stays the window's own
  if (!link.isEmpty()) MakeReaderLink(value, link);
  value->setAccessibleName(NameForReaders(row.caption, text));
  LeaveOutForReaders(caption);
  const int room = kInnerRight - value->x();
  QString shown = text;
  for (int width = room; width > 0; width -= value->width() - room) {
    shown = value->fontMetrics().elidedText(text, Qt::ElideRight, width);
    value->setText(shown);
    value->adjustSize();
    if (value->width() <= room) break;
  }
  if (shown != text) value->setToolTip(text);
  if (!link.isEmpty()) {
    value->setForegroundRole(QPalette::Link);
    value->setCursor(Qt::PointingHandCursor);
  }
  value->installEventFilter(new ValueClicks(value, link));
}

// The address that a click on the value `value` opens; empty for none.
QUrl LinkOf(const std::vector<ValueLink>& links, const char* value) {
  for (const ValueLink& link : links) {
    if (std::string_view(link.value) != value) continue;
    const QUrl url(FromAnsi(link.url));
    if (url.isValid()) return url;
  }
  return {};
}

}  // namespace

InfoWindow::InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record)
    : InfoWindow(owner, layout, record, InfoRows(record)) {}

InfoWindow::InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record,
                       const std::vector<InfoRow>& rows)
    : ModalForm(owner,
                {layout.objectName, "Information", layout.width, layout.height, {Face::SansSerif, 11}},
                ControlsOf(layout, rows)) {
  const std::vector<ValueLink> links = ValueLinks(record);
  QUrl first;  // what Ctrl+L opens: the e-mail address before the web address
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QUrl link = LinkOf(links, rows[i].value);
    if (first.isEmpty()) first = link;
    ShowValue(Control<QLabel>(this, kCaptionNames[i]), Control<QLabel>(this, rows[i].value), rows[i], link);
  }
  Control<QPlainTextEdit>(this, kNotesName)->setPlainText(NotesToMemo(record.notes));
  OnClick("SpeedButton1", &InfoWindow::SpeedButton1Click);
  if (!first.isEmpty()) {
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(open, &QShortcut::activated, this, [first] { OpenLink(first); });
  }
}

void InfoWindow::SpeedButton1Click() { accept(); }

Tinfo_1::Tinfo_1(QWidget* owner, const Record& record) : InfoWindow(owner, kPerson, record) {}
Tinfo_2::Tinfo_2(QWidget* owner, const Record& record) : InfoWindow(owner, kCompany, record) {}
Tinfo_3::Tinfo_3(QWidget* owner, const Record& record) : InfoWindow(owner, kSite, record) {}

std::unique_ptr<InfoWindow> MakeInfoWindow(const Record& record, QWidget* owner) {
  switch (record.kind) {
    case RecordKind::Person: return std::make_unique<Tinfo_1>(owner, record);
    case RecordKind::Company: return std::make_unique<Tinfo_2>(owner, record);
    case RecordKind::Site: return std::make_unique<Tinfo_3>(owner, record);
  }
  return nullptr;
}

}  // namespace tolvane
