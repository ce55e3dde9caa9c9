#pragma once
// Windows laid out from tables: each control's kind, object name, place and size in pixels,
// text, font and tooltip. The controls are made in table order, which is also their stacking
// order (later ones on top) and the tab order of those that take the keyboard focus. A screen
// reader names a button by its caption, and an edit or memo by its text in the table (which
// it does not show) or else by the label made before it.

#include <QString>
#include <QWidget>
#include <span>

#include "commands/fonts.h"

namespace tolvane {

enum class ControlType {
  Picture,       // the background picture, unscaled from its top-left corner
  Panel,         // a raised panel; the controls after it with `inPanel` set go inside it
  Bevel,         // a lowered rectangle
  Label,         // plain text; width 0 sizes it to its text
  Edit,          // a single-line edit without a length limit; its text is only its name
  Memo,          // a multi-line edit that wraps its lines and has no scroll bars
  ReadOnlyMemo,  // the same, flat and read-only: the text can be selected and copied
  Radio,         // an option of the window's one group
  CheckBox,      // a box that is ticked or not
  Button,        // a button with a raised face that never takes the keyboard focus
  List,          // the index list, no row current until one is chosen; its text is only the
                 // name a screen reader says
};

enum class Glyph { None, Ok, Cancel };

struct ControlSpec {
  ControlType type;
  const char* name;
  int left, top, width, height;
  const char* text = "";
  FontSpec font = {};
  Glyph glyph = Glyph::None;
  const char* tooltip = nullptr;
  bool inPanel = false;  // placed in the window's panel, at a position relative to it
};

struct FormSpec {
  const char* objectName;
  const char* caption;
  int width, height;  // of the client area
  FontSpec font;
};

// Gives `form` its name, caption, font, a fixed frame without minimise and maximise boxes,
// and its client size.
void SetUpForm(QWidget* form, const FormSpec& spec);
// Makes the controls of `controls` on `form`, in order.
void BuildControls(QWidget* form, std::span<const ControlSpec> controls);
// Moves a top-level window so that its frame, title bar included, stands in the centre of its
// screen: the frame the window manager says it gives the window, before it is shown too.
void CentreOnScreen(QWidget* window);

// The control named `name`; it must exist.
template <typename T>
T* Control(const QWidget* form, const char* name) {
  T* control = form->findChild<T*>(QString::fromLatin1(name));
  Q_ASSERT(control);
  return control;
}

}  // namespace tolvane
