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

// The fonts that most windows share: every push button's caption, and the text of the
// windows that came after the fixed ones (Find, Sync, the message boxes).
inline constexpr FontSpec kButtonFont{Face::SansSerif, 19};
inline constexpr FontSpec kTextFont{Face::SansSerif, 13};

QFont MakeFont(const FontSpec& spec);
// Tells Qt which installed fonts stand in for the windows' fonts. Call once at start-up.
void InstallFontSubstitutes();

}  // namespace tolvane
