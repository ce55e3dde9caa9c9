#pragma once
// The windows' fonts. Sizes are character heights in pixels. Where "MS Sans Serif" or
// "MS Serif" is not installed, the nearest free font of the same kind stands in.

#include <QFont>

namespace tolvane {

enum class Face { SansSerif, Serif };

struct FontSpec {
  Face face = Face::SansSerif;
  int pixels = 11;
  bool bold = false;
};

QFont MakeFont(const FontSpec& spec);
// Tells Qt which installed fonts stand in for the windows' fonts. Call once at start-up.
void InstallFontSubstitutes();

}  // namespace tolvane
