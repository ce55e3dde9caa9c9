// The message boxes look like the program's windows: their text in the windows' font, their
// OK button with the windows' font and the check mark of the windows' Ok buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/error_box.h"
#include "commands/entry_dialogs.h"
#include "commands/fonts.h"
#include "commands/message_box.h"
#include "commands/pictures.h"
#include "support/form_fixture.h"

namespace tolvane {
namespace {

struct Look {
  bool seen = false;
  QString title, textFamily, buttonFamily;
  int textPixels = 0, buttonPixels = 0;
  QImage okIcon;
};

QImage IconImage(const QIcon& icon) {
  return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How `box` looks.
Look LookOf(const QMessageBox& box) {
  Look look;
  look.seen = true;
  look.title = box.windowTitle();
  if (const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    look.textFamily = label->font().family();
    look.textPixels = label->font().pixelSize();
  }
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
    look.buttonFamily = ok->font().family();
    look.buttonPixels = ok->font().pixelSize();
    look.okIcon = IconImage(ok->icon());
  }
  return look;
}

// A ModalScript step that notes how the message box it meets looks, then closes whatever
// window it met.
testing::ModalScript::Step NoteLook(Look* look) {
  return [look](QWidget* w) {
    if (const auto* box = qobject_cast<QMessageBox*>(w)) *look = LookOf(*box);
    w->close();
  };
}

struct BoxCase {
  const char* name;
  std::function<void()> show;  // shows the box and returns once it is closed
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxLook : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxLook, HasTheWindowsFontsAndTheCheckMarkOnOk) {
  Look look;
  testing::ModalScript script;
  script.Then(NoteLook(&look));
  GetParam().show();
  ASSERT_TRUE(look.seen);
  EXPECT_EQ(look.title, "Tolvane");
  const QFont text = MakeFont({Face::SansSerif, 13});
  const QFont button = MakeFont({Face::SansSerif, 19});
  EXPECT_EQ(look.textFamily, text.family());
  EXPECT_EQ(look.textPixels, text.pixelSize());
  EXPECT_EQ(look.buttonFamily, button.family());
  EXPECT_EQ(look.buttonPixels, button.pixelSize());
  ASSERT_FALSE(look.okIcon.isNull());
  EXPECT_EQ(look.okIcon, IconImage(GlyphIcon(OkGlyph)));
}

// Ok in a Site dialog whose name holds a line break: the refusal's box.
void ShowRefusal() {
  const auto dialog = MakeEntryDialog(RecordKind::Site, nullptr);
  Control<QLineEdit>(dialog.get(), "Name1")->setText(QStringLiteral("a\nb"));
  QTimer::singleShot(0, dialog.get(), [&] {
    Control<QPushButton>(dialog.get(), "SpeedButton1")->click();  // returns once the box is closed
    dialog->reject();
  });
  dialog->exec();
}

INSTANTIATE_TEST_SUITE_P(
    , MessageBoxLook,
    ::testing::Values(BoxCase{"ErrorBox", [] { ShowErrorBox(nullptr, QStringLiteral("I/O error 5.")); }},
                      BoxCase{"Refusal", ShowRefusal},
                      BoxCase{"ShowMessageBox",
                              [] { ShowMessageBox(nullptr, QMessageBox::Information, QStringLiteral("x")); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvane
