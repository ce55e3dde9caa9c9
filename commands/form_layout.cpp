#include "commands/form_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <limits>

#include "commands/frame_extents.h"
#include "commands/pictures.h"

namespace tolvane {
namespace {

QIcon IconOf(Glyph glyph) {
  switch (glyph) {
    case Glyph::Ok: return GlyphIcon(OkGlyph);
    case Glyph::Cancel: return GlyphIcon(CancelGlyph);
    case Glyph::None: break;
  }
  return {};
}

QWidget* MakeButton(QWidget* parent, const ControlSpec& spec) {
  auto* button = new QPushButton(QString::fromLatin1(spec.text), parent);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoDefault(false);
  button->setDefault(false);
  if (spec.glyph != Glyph::None) {
    button->setIcon(IconOf(spec.glyph));
    button->setIconSize(QSize(16, 16));
  }
  if (spec.tooltip) button->setToolTip(QString::fromLatin1(spec.tooltip));
  return button;
}

QWidget* MakeMemo(QWidget* parent, bool readOnly) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setTabChangesFocus(true);
  if (readOnly) {
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo->setFocusPolicy(Qt::StrongFocus);
  }
  return memo;
}

// The index list. Qt makes the first row current when a list without a current row takes the
// focus: that row then shows the current row's focus rectangle though nothing is chosen, and
// the first Down arrow goes to the second entry. Here no row is current until one is chosen.
class IndexList : public QListView {
 public:
  using QListView::QListView;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const bool chosen = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!chosen && selectionModel()) selectionModel()->clearCurrentIndex();
  }
};

QFrame* MakeFrame(QWidget* parent, QFrame::Shape shape, QFrame::Shadow shadow) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(shape);
  frame->setFrameShadow(shadow);
  return frame;
}

QWidget* MakeControl(QWidget* parent, const ControlSpec& spec) {
  const QString text = QString::fromLatin1(spec.text);
  switch (spec.type) {
    case ControlType::Picture: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(SkyBackground());
      picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return picture;
    }
    case ControlType::Panel: {
      QFrame* panel = MakeFrame(parent, QFrame::Panel, QFrame::Raised);
      panel->setAutoFillBackground(true);
      return panel;
    }
    case ControlType::Bevel: return MakeFrame(parent, QFrame::Box, QFrame::Sunken);
    case ControlType::Label: {
      auto* label = new QLabel(text, parent);
      label->setTextFormat(Qt::PlainText);  // a label shows names and notes as they are
      return label;
    }
    case ControlType::Edit: {
      auto* edit = new QLineEdit(parent);
      edit->setMaxLength(std::numeric_limits<int>::max());
      return edit;
    }
    case ControlType::Memo: return MakeMemo(parent, false);
    case ControlType::ReadOnlyMemo: return MakeMemo(parent, true);
    case ControlType::Radio: return new QRadioButton(text, parent);
    case ControlType::CheckBox: return new QCheckBox(text, parent);
    case ControlType::Button: return MakeButton(parent, spec);
    case ControlType::List: {
      auto* list = new IndexList(parent);
      list->setFrameShape(QFrame::Box);
      list->setFrameShadow(QFrame::Plain);
      list->setLineWidth(1);
      return list;
    }
  }
  return nullptr;
}

// A caption as a screen reader says it: without the & that marks its mnemonic.
QString WithoutMnemonic(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;  // "&&" stands for one "&"
    plain += caption[i];
  }
  return plain;
}

// What a screen reader calls the control: a button by its caption, the list by its table
// text (it shows none); an edit or memo by its table text when it has one, else an edit by the
// label in front of it, the last one made before it.
void NameForReaders(QWidget* control, const ControlSpec& spec, const QString& label) {
  const QString text = WithoutMnemonic(QString::fromLatin1(spec.text));
  switch (spec.type) {
    case ControlType::Button:
    case ControlType::Radio:
    case ControlType::CheckBox:
    case ControlType::List: control->setAccessibleName(text); break;
    case ControlType::Edit:
    case ControlType::Memo: control->setAccessibleName(text.isEmpty() ? label : text); break;
    case ControlType::ReadOnlyMemo:
      if (!text.isEmpty()) control->setAccessibleName(text);
      break;
    default: break;
  }
}

}  // namespace

void SetUpForm(QWidget* form, const FormSpec& spec) {
  form->setObjectName(QString::fromLatin1(spec.objectName));
  form->setWindowTitle(QString::fromLatin1(spec.caption));
  form->setFont(MakeFont(spec.font));
  const Qt::WindowFlags kind = form->windowFlags() & Qt::WindowType_Mask;
  form->setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
  form->setFixedSize(spec.width, spec.height);
}

void BuildControls(QWidget* form, std::span<const ControlSpec> controls) {
  QWidget* panel = nullptr;
  QWidget* lastFocusable = nullptr;
  QString label;
  for (const ControlSpec& spec : controls) {
    QWidget* parent = spec.inPanel && panel ? panel : form;
    QWidget* control = MakeControl(parent, spec);
    control->setObjectName(QString::fromLatin1(spec.name));
    control->setFont(MakeFont(spec.font));
    control->setGeometry(spec.left, spec.top, spec.width, spec.height);
    if (spec.width == 0) {  // sized to its text
      const QSize hint = control->sizeHint();
      control->resize(hint.width(), spec.height ? spec.height : hint.height());
    }
    if (spec.type == ControlType::Panel) panel = control;
    if (spec.type == ControlType::Label) label = WithoutMnemonic(QString::fromLatin1(spec.text));
    NameForReaders(control, spec, label);
    if (control->focusPolicy() != Qt::NoFocus) {
      if (lastFocusable) QWidget::setTabOrder(lastFocusable, control);
      lastFocusable = control;
    }
  }
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  // The frame, title bar included, is what stands centred: the window manager tells which
  // frame it will give the window; elsewhere Qt knows the frame once the window has one.
  const QRect known = window->frameGeometry(), client = window->geometry();
  const QMargins margins = WindowManagerFrame(window).value_or(
      QMargins(client.left() - known.left(), client.top() - known.top(),
               known.right() - client.right(), known.bottom() - client.bottom()));
  QRect frame = client.marginsAdded(margins);
  frame.moveCenter(screen->availableGeometry().center());
  // The client area is placed rather than the frame: before a window is framed, Qt places
  // either, depending on whether its native window exists yet.
  window->setGeometry(frame.marginsRemoved(margins));
}

}  // namespace tolvane
