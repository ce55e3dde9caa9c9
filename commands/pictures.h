#pragma once
// The program's pictures, drawn in code so that no image file has to travel with it.
//
// A button glyph is a 32 x 16 strip of two 16 x 16 states: the left half is the glyph as
// drawn normally, the right half the same glyph in grey for the disabled button. The strip
// sits on one plain background colour, the colour of its bottom-left pixel, which stands for
// "transparent"; GlyphIcon turns that colour into a mask.
//
// Glyphs take a device pixel ratio and are drawn at that resolution; their logical size stays
// 32 x 16, so they are sharp on high-density screens instead of being scaled up.

#include <QIcon>
#include <QPixmap>

namespace tolvane {

// A red check mark.
QPixmap OkGlyph(qreal devicePixelRatio = 1.0);
// A red prohibition sign over a black exclamation mark.
QPixmap CancelGlyph(qreal devicePixelRatio = 1.0);

// The icon for a two-state glyph: the bottom-left pixel's colour made transparent, the left
// half as QIcon::Normal and the right half as QIcon::Disabled, at the glyph's own resolution.
QIcon GlyphIcon(const QPixmap& glyph);

// A glyph function such as OkGlyph, called with the device pixel ratio to draw at.
using GlyphPainter = QPixmap (*)(qreal devicePixelRatio);
// As above, with the glyph drawn afresh at device pixel ratios 1, 1.5 and 2.
QIcon GlyphIcon(GlyphPainter draw);

// A 640 x 480 blue sky with soft white clouds; the same picture every time, drawn once and
// kept in QPixmapCache, so that the windows showing it share one pixmap.
QPixmap SkyBackground();

// The program icon, a sheet of paper with two columns of text lines, drawn for `size` x
// `size` pixels (meant for 16, 32, 48, 64, 128 and 256) with every line on whole pixels.
QPixmap ProgramIcon(int size = 32);

}  // namespace tolvane
