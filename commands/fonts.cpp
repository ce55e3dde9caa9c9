#include "commands/fonts.h"

#include <QStringList>

namespace tolvane {

QFont MakeFont(const FontSpec& spec) {
  QFont font(spec.face == Face::Serif ? QStringLiteral("MS Serif") : QStringLiteral("MS Sans Serif"));
  font.setStyleHint(spec.face == Face::Serif ? QFont::Serif : QFont::SansSerif);
  font.setPixelSize(spec.pixels);
  font.setBold(spec.bold);
  return font;
}

void InstallFontSubstitutes() {
  // Liberation has the metrics of the fonts Windows puts in their place.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                              QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                             {QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
                              QStringLiteral("DejaVu Serif")});
}

}  // namespace tolvane
