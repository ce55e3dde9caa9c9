#include "commands/message_box.h"

#include <QAbstractButton>

#include "commands/fonts.h"
#include "commands/pictures.h"
#include "text/messages.h"

namespace tolvane {

void StyleMessageBox(QMessageBox& box) {
  box.setFont(MakeFont(kTextFont));
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
    ok->setFont(MakeFont(kButtonFont));
    ok->setIcon(GlyphIcon(OkGlyph));
    ok->setIconSize(QSize(16, 16));
  }
}

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QString::fromLatin1(kProgramName), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  StyleMessageBox(box);
  box.exec();
}

}  // namespace tolvane
