#include "commands/pictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmapCache>
#include <QRect>
#include <algorithm>
#include <functional>
#include <set>

#include "commands/about_box.h"
#include "commands/info_windows.h"

namespace tolvane {
namespace {

QImage ImageOf(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

int Saturation(const QColor& c) {
  return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
}

bool IsClearlyRed(const QColor& c) {
  return c.alpha() == 255 && c.red() > 170 && c.green() < 80 && c.blue() < 80;
}

bool IsNearBlack(const QColor& c) {
  return c.alpha() == 255 && c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

// Pixels of `image` inside `area` (device pixels) for which `test` holds.
int CountPixels(const QImage& image, const QRect& area,
                const std::function<bool(const QColor&)>& test) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(image.pixelColor(x, y))) ++count;
  return count;
}

QRect LeftHalf(const QImage& strip) { return QRect(0, 0, strip.width() / 2, strip.height()); }
QRect RightHalf(const QImage& strip) {
  return QRect(strip.width() / 2, 0, strip.width() / 2, strip.height());
}

QColor KeyColour(const QImage& strip) { return strip.pixelColor(0, strip.height() - 1); }

// ---------------------------------------------------------------------------------------------
// Glyphs

TEST(GlyphTest, StripsAre32By16) {
  for (const QPixmap& glyph : {OkGlyph(), CancelGlyph()}) {
    EXPECT_EQ(glyph.size(), QSize(32, 16));
    EXPECT_EQ(glyph.devicePixelRatio(), 1.0);
  }
}

TEST(GlyphTest, HighDensityStripsKeepTheirLogicalSize) {
  for (qreal ratio : {1.5, 2.0}) {
    for (const QPixmap& glyph : {OkGlyph(ratio), CancelGlyph(ratio)}) {
      EXPECT_EQ(glyph.size(), QSize(32, 16) * ratio);
      EXPECT_EQ(glyph.devicePixelRatio(), ratio);
      EXPECT_EQ(glyph.deviceIndependentSize(), QSizeF(32, 16));
    }
  }
}

TEST(GlyphTest, BackgroundIsOnePlainColourThatIsNotTheRed) {
  for (const QPixmap& glyph : {OkGlyph(), CancelGlyph()}) {
    const QImage strip = ImageOf(glyph);
    const QColor key = KeyColour(strip);
    EXPECT_FALSE(IsClearlyRed(key));
    EXPECT_LT(Saturation(key), 20);
    // The corners of both halves lie outside the drawings and show the key colour.
    for (QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(15, 15), QPoint(16, 0), QPoint(31, 0),
                          QPoint(16, 15), QPoint(31, 15)})
      EXPECT_EQ(strip.pixelColor(corner), key) << corner.x() << "," << corner.y();
    // A good part of each half is background.
    auto isKey = [&key](const QColor& c) { return c == key; };
    EXPECT_GT(CountPixels(strip, LeftHalf(strip), isKey), 16 * 16 / 5);
    EXPECT_GT(CountPixels(strip, RightHalf(strip), isKey), 16 * 16 / 5);
  }
}

TEST(GlyphTest, OkIsRedOnTheLeftAndGreyOnTheRight) {
  const QImage strip = ImageOf(OkGlyph());
  EXPECT_GE(CountPixels(strip, LeftHalf(strip), IsClearlyRed), 20);
  EXPECT_EQ(
      CountPixels(strip, RightHalf(strip), [](const QColor& c) { return Saturation(c) > 40; }), 0);
  // The grey mark is there, clearly darker than the background.
  const int keyGrey = KeyColour(strip).red();
  EXPECT_GE(CountPixels(strip, RightHalf(strip),
                        [keyGrey](const QColor& c) { return c.red() < keyGrey - 40; }),
            20);
}

TEST(GlyphTest, DisabledHalfHasTheSameShapeAsTheNormalHalf) {
  for (const QPixmap& glyph : {OkGlyph(), CancelGlyph(), OkGlyph(2.0)}) {
    const QImage strip = ImageOf(glyph);
    const QColor key = KeyColour(strip);
    const int half = strip.width() / 2;
    int drawn = 0;
    for (int y = 0; y < strip.height(); ++y) {
      for (int x = 0; x < half; ++x) {
        const bool normalDrawn = strip.pixelColor(x, y) != key;
        const bool disabledDrawn = strip.pixelColor(x + half, y) != key;
        EXPECT_EQ(normalDrawn, disabledDrawn) << x << "," << y;
        if (normalDrawn) ++drawn;
      }
    }
    EXPECT_GT(drawn, 0);
  }
}

TEST(GlyphTest, CancelHasRedAndBlackOnTheLeftAndIsGreyOnTheRight) {
  const QImage strip = ImageOf(CancelGlyph());
  EXPECT_GE(CountPixels(strip, LeftHalf(strip), IsClearlyRed), 20);
  EXPECT_GE(CountPixels(strip, LeftHalf(strip), IsNearBlack), 4);
  EXPECT_EQ(
      CountPixels(strip, RightHalf(strip), [](const QColor& c) { return Saturation(c) > 40; }), 0);
  EXPECT_EQ(CountPixels(strip, RightHalf(strip), IsNearBlack), 0);
}

TEST(GlyphTest, GlyphsAreTheSameOnEveryCall) {
  EXPECT_EQ(ImageOf(OkGlyph()), ImageOf(OkGlyph()));
  EXPECT_EQ(ImageOf(CancelGlyph(1.5)), ImageOf(CancelGlyph(1.5)));
  EXPECT_NE(ImageOf(OkGlyph()), ImageOf(CancelGlyph()));
}

// ---------------------------------------------------------------------------------------------
// Glyph icons

TEST(GlyphIconTest, NormalStateIsTheLeftHalfWithTheKeyColourTransparent) {
  const QIcon icon = GlyphIcon(OkGlyph());
  const QImage normal = ImageOf(icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal));
  ASSERT_EQ(normal.size(), QSize(16, 16));
  EXPECT_EQ(normal.pixelColor(0, 15).alpha(), 0);
  EXPECT_EQ(normal.pixelColor(0, 0).alpha(), 0);
  EXPECT_GE(CountPixels(normal, normal.rect(), IsClearlyRed), 20);

  // Every pixel that is not the key colour in the strip stays as it was.
  const QImage strip = ImageOf(OkGlyph());
  const QColor key = KeyColour(strip);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QColor source = strip.pixelColor(x, y);
      if (source == key)
        EXPECT_EQ(normal.pixelColor(x, y).alpha(), 0) << x << "," << y;
      else
        EXPECT_EQ(normal.pixelColor(x, y), source) << x << "," << y;
    }
  }
}

TEST(GlyphIconTest, DisabledStateIsTheGreyRightHalf) {
  const QIcon icon = GlyphIcon(CancelGlyph());
  const QImage disabled = ImageOf(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled));
  ASSERT_EQ(disabled.size(), QSize(16, 16));
  EXPECT_EQ(disabled.pixelColor(0, 15).alpha(), 0);
  const int opaque =
      CountPixels(disabled, disabled.rect(), [](const QColor& c) { return c.alpha() == 255; });
  EXPECT_GE(opaque, 20);
  EXPECT_EQ(CountPixels(disabled, disabled.rect(),
                        [](const QColor& c) { return c.alpha() > 0 && Saturation(c) > 40; }),
            0);
}

TEST(GlyphIconTest, HighDensityStripGivesAHighDensityIcon) {
  const QIcon icon = GlyphIcon(OkGlyph(2.0));
  const QPixmap normal = icon.pixmap(QSize(16, 16), 2.0, QIcon::Normal);
  EXPECT_EQ(normal.size(), QSize(32, 32));
  EXPECT_EQ(ImageOf(normal).pixelColor(0, 31).alpha(), 0);
}

// The icon built from a glyph function holds a drawing made at each ratio, not an enlargement
// of the 16 x 16 one: its pixels are exactly those of the strip drawn at that ratio.
TEST(GlyphIconTest, IconFromGlyphFunctionIsDrawnAtEachRatio) {
  const QIcon icon = GlyphIcon(OkGlyph);
  for (qreal ratio : {1.0, 1.5, 2.0}) {
    const int side = qRound(16 * ratio);
    const QImage strip = ImageOf(OkGlyph(ratio));
    const QColor key = KeyColour(strip);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
      const QImage state = ImageOf(icon.pixmap(QSize(16, 16), ratio, mode));
      ASSERT_EQ(state.size(), QSize(side, side)) << ratio;
      const int offset = mode == QIcon::Normal ? 0 : side;
      int mismatches = 0;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const QColor source = strip.pixelColor(x + offset, y);
          const QColor shown = state.pixelColor(x, y);
          if (source == key ? shown.alpha() != 0 : shown != source) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << "ratio " << ratio << " mode " << mode;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Sky

double Blueness(const QImage& image, int row) {
  double sum = 0;
  for (int x = 0; x < image.width(); ++x) {
    const QColor c = image.pixelColor(x, row);
    sum += c.blue() - (c.red() + c.green()) / 2.0;
  }
  return sum / image.width();
}

bool IsNearWhite(const QColor& c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; }

TEST(SkyTest, Is640By480) { EXPECT_EQ(SkyBackground().size(), QSize(640, 480)); }

TEST(SkyTest, IsBluerAtTheTopThanAtTheHorizon) {
  const QImage sky = ImageOf(SkyBackground());
  EXPECT_GT(Blueness(sky, 0), Blueness(sky, sky.height() - 1) + 20);
  // The sky itself is blue everywhere along the top.
  for (int x = 0; x < sky.width(); x += 40) {
    const QColor c = sky.pixelColor(x, 0);
    EXPECT_GT(c.blue(), c.red() + 60) << x;
  }
}

TEST(SkyTest, HasCloudsWhereTheMainWindowShowsIt) {
  const QImage sky = ImageOf(SkyBackground());
  const QRect shown(0, 0, 561, 241);
  EXPECT_GE(CountPixels(sky, shown, IsNearWhite), 2000);
  // More than one cloud: white in both the left and the right part of that area.
  EXPECT_GE(CountPixels(sky, QRect(0, 0, 280, 241), IsNearWhite), 300);
  EXPECT_GE(CountPixels(sky, QRect(280, 0, 281, 241), IsNearWhite), 300);
  // ...but mostly sky.
  EXPECT_LT(CountPixels(sky, shown, IsNearWhite), shown.width() * shown.height() / 3);
}

TEST(SkyTest, IsOpaque) {
  const QImage sky = ImageOf(SkyBackground());
  EXPECT_EQ(CountPixels(sky, sky.rect(), [](const QColor& c) { return c.alpha() != 255; }), 0);
}

TEST(SkyTest, IsTheSameOnEveryCall) {
  const QImage kept = ImageOf(SkyBackground());
  QPixmapCache::clear();  // drawn afresh
  EXPECT_EQ(ImageOf(SkyBackground()), kept);
}

QPixmap SkyOf(const QWidget& window) { return Control<QLabel>(&window, "Image1")->pixmap(); }

// The sky is drawn once: the windows show one pixmap, the picture that drawing it gives.
TEST(SkyTest, WindowsShareOneDrawingOfIt) {
  QPixmapCache::clear();
  const Tabout1 first(nullptr), second(nullptr);
  const Tinfo_3 other(nullptr, Record{RecordKind::Site, {"Manuals", "docs"}, ""});
  const qint64 key = SkyOf(first).cacheKey();
  EXPECT_EQ(SkyOf(second).cacheKey(), key);
  EXPECT_EQ(SkyOf(other).cacheKey(), key);
  EXPECT_EQ(SkyBackground().cacheKey(), key);
  const QImage shown = ImageOf(SkyOf(first));
  QPixmapCache::clear();
  const QPixmap drawn = SkyBackground();
  EXPECT_NE(drawn.cacheKey(), key);
  EXPECT_EQ(ImageOf(drawn), shown);
}

// ---------------------------------------------------------------------------------------------
// Program icon

bool IsLightGrey(const QColor& c) {
  return c.alpha() == 255 && Saturation(c) < 8 && c.red() >= 180 && c.red() <= 245;
}

TEST(ProgramIconTest, HasTheRequestedSize) {
  for (int size : {16, 32, 48, 64, 128, 256})
    EXPECT_EQ(ProgramIcon(size).size(), QSize(size, size));
  EXPECT_EQ(ProgramIcon().size(), QSize(32, 32));
}

TEST(ProgramIconTest, IsGreyPaperWithBlackTextInside) {
  const QImage icon = ImageOf(ProgramIcon(32));
  const QRect inside(4, 4, 24, 24);
  EXPECT_GE(CountPixels(icon, inside, IsNearBlack), 20);
  EXPECT_GE(CountPixels(icon, icon.rect(), IsLightGrey), 200);
  // The outline is a darker grey than the paper.
  EXPECT_GE(CountPixels(icon, icon.rect(),
                        [](const QColor& c) {
                          return c.alpha() == 255 && Saturation(c) < 8 && c.red() >= 60 &&
                                 c.red() < 160;
                        }),
            40);
  // The sheet is narrower than the icon, so the sides are see-through.
  EXPECT_EQ(icon.pixelColor(0, 16).alpha(), 0);
  EXPECT_EQ(icon.pixelColor(31, 16).alpha(), 0);
}

// The lines of text are whole pixels: along a line of pixels crossing the text, every pixel is
// either paper or fully black, never a blurred grey in between.
TEST(ProgramIconTest, TextLinesAreCrispAtEverySize) {
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QImage icon = ImageOf(ProgramIcon(size));
    const int x = size * 3 / 8;  // through the left column
    int black = 0;
    std::set<QRgb> others;
    for (int y = size / 3; y < size - size / 8; ++y) {
      const QColor c = icon.pixelColor(x, y);
      if (c == QColor(0, 0, 0))
        ++black;
      else
        others.insert(c.rgba());
    }
    EXPECT_GT(black, 0) << size;
    ASSERT_EQ(others.size(), 1u) << "size " << size;
    EXPECT_TRUE(IsLightGrey(QColor::fromRgba(*others.begin()))) << size;
  }
}

// Counts the separate black lines met going down the icon's left text column.
int LineCount(int size) {
  const QImage icon = ImageOf(ProgramIcon(size));
  const int x = size * 3 / 8;
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < size; ++y) {
    const bool black = IsNearBlack(icon.pixelColor(x, y));
    if (black && !inLine) ++lines;
    inLine = black;
  }
  return lines;
}

TEST(ProgramIconTest, SmallSizesHaveFewerLines) {
  EXPECT_GE(LineCount(16), 2);
  EXPECT_LT(LineCount(16), LineCount(32));
  EXPECT_LE(LineCount(32), LineCount(256));
}

TEST(ProgramIconTest, IsTheSameOnEveryCall) {
  for (int size : {16, 48, 256}) EXPECT_EQ(ImageOf(ProgramIcon(size)), ImageOf(ProgramIcon(size)));
}

}  // namespace
}  // namespace tolvane
