#include "commands/pictures.h"

#include <QBitmap>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tolvane {

namespace {

// ---------------------------------------------------------------------------------------------
// Button glyphs

constexpr int kGlyphSide = 16;  // one state, in logical pixels

// Stands for "transparent" in a glyph strip. A light neutral grey, so that the anti-aliased
// rim it leaves around a shape after masking blends in with an ordinary button face.
const QColor kGlyphKey(192, 192, 192);

// The colours one state of a glyph is drawn in.
struct GlyphInk {
  QColor accent;  // the sign itself
  QColor ink;     // the dark detail under it
};

const GlyphInk kNormalInk{QColor(210, 28, 28), QColor(0, 0, 0)};
const GlyphInk kDisabledInk{QColor(124, 124, 124), QColor(92, 92, 92)};

// Draws one state into the 16 x 16 square at the painter's origin.
using GlyphFace = void (*)(QPainter&, const GlyphInk&);

// The frame every glyph shares: a strip on the key colour with the normal state on the left
// and the disabled state on the right, each clipped to its own square.
QPixmap TwoStateGlyph(qreal devicePixelRatio, GlyphFace face) {
  QImage strip(QSize(2 * kGlyphSide, kGlyphSide) * devicePixelRatio, QImage::Format_RGB32);
  strip.setDevicePixelRatio(devicePixelRatio);
  strip.fill(kGlyphKey);

  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  const GlyphInk* inks[] = {&kNormalInk, &kDisabledInk};
  for (int state = 0; state < 2; ++state) {
    painter.save();
    painter.translate(state * kGlyphSide, 0);
    painter.setClipRect(0, 0, kGlyphSide, kGlyphSide);
    face(painter, *inks[state]);
    painter.restore();
  }
  painter.end();
  return QPixmap::fromImage(strip);
}

// A bold check mark, filled as one outline so that its point at the bottom stays crisp.
void DrawCheckMark(QPainter& painter, const GlyphInk& ink) {
  QPainterPath mark;
  mark.moveTo(1.8, 8.6);
  mark.lineTo(4.0, 6.6);
  mark.lineTo(6.6, 9.2);
  mark.lineTo(12.6, 2.4);
  mark.lineTo(14.6, 4.2);
  mark.lineTo(6.6, 13.6);
  mark.closeSubpath();
  painter.setPen(QPen(ink.accent, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(ink.accent);
  painter.drawPath(mark);
}

// An exclamation mark with a prohibition sign over it: the sign's bar crosses the mark.
void DrawCancelSign(QPainter& painter, const GlyphInk& ink) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink.ink);
  painter.drawRoundedRect(QRectF(6.75, 2.8, 2.5, 6.8), 1.0, 1.0);
  painter.drawEllipse(QRectF(6.7, 10.4, 2.6, 2.6));

  const QPointF centre(8.0, 8.0);
  const qreal radius = 6.3;
  painter.setPen(QPen(ink.accent, 1.8, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
  const qreal reach = radius * std::numbers::sqrt2 / 2;
  painter.drawLine(centre + QPointF(-reach, -reach), centre + QPointF(reach, reach));
}

// The masked left or right half of a glyph strip, at the strip's resolution.
QPixmap GlyphState(const QPixmap& maskedStrip, int state) {
  const int half = maskedStrip.width() / 2;
  QPixmap part = maskedStrip.copy(state * half, 0, half, maskedStrip.height());
  part.setDevicePixelRatio(maskedStrip.devicePixelRatio());
  return part;
}

void AddGlyphStates(QIcon& icon, const QPixmap& glyph) {
  const QImage image = glyph.toImage();
  const QColor key = image.pixelColor(0, image.height() - 1);
  QPixmap masked = glyph;
  masked.setMask(glyph.createMaskFromColor(key, Qt::MaskInColor));
  icon.addPixmap(GlyphState(masked, 0), QIcon::Normal);
  icon.addPixmap(GlyphState(masked, 1), QIcon::Disabled);
}

// ---------------------------------------------------------------------------------------------
// Sky

constexpr int kSkyWidth = 640;
constexpr int kSkyHeight = 480;

// A linear congruential generator: unlike the standard distributions, it gives the same
// numbers with every compiler, so the sky is the same picture everywhere.
class FixedSequence {
 public:
  explicit FixedSequence(quint32 seed) : state_(seed) {}

  // A number in [low, high).
  qreal Next(qreal low, qreal high) {
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * qreal(state_ >> 8) / qreal(1 << 24);
  }

 private:
  quint32 state_;
};

// A cumulus cloud: a flat base with a heap of puffs above it.
struct Cloud {
  qreal centreX;
  qreal base;  // y of the flat underside
  qreal width;
  qreal height;  // of the heap above the base, at its tallest
};

// Placed by hand so that the top-left of the picture, which the main window shows, has its
// share of clouds; they get smaller and flatter towards the horizon.
constexpr Cloud kClouds[] = {
    {125, 108, 200, 72}, {375, 74, 170, 50},  {520, 196, 170, 62}, {250, 226, 130, 40},
    {60, 306, 120, 30},  {405, 330, 200, 40}, {610, 384, 100, 22}, {195, 408, 180, 28},
    {485, 450, 150, 22}, {70, 462, 110, 17},
};

struct Puff {
  QPointF centre;
  qreal radius;
};

// The outline of a cloud's top, 0..1 across its width: one to three towers rising from a
// lower body, tapering off towards both ends.
class HeapProfile {
 public:
  explicit HeapProfile(FixedSequence& sequence) {
    towers_ = 1 + int(sequence.Next(0, 3));
    for (int i = 0; i < towers_; ++i)
      tower_[i] = {sequence.Next(0.28, 0.72), sequence.Next(0.65, 1.0), sequence.Next(0.12, 0.24)};
  }

  qreal At(qreal t) const {
    qreal height = 0.4;
    for (int i = 0; i < towers_; ++i) {
      const qreal d = (t - tower_[i].at) / tower_[i].spread;
      height = std::max(height, tower_[i].height * std::exp(-d * d));
    }
    return height * std::pow(std::sin(std::numbers::pi * t), 0.6);
  }

 private:
  struct Tower {
    qreal at, height, spread;
  };
  Tower tower_[3];
  int towers_;
};

// The puffs of one cloud, column by column across its width, each column stacked from the
// base up to the profile's height. The columns overlap well, so the body is solid and only
// the top and the ends are lumpy.
QList<Puff> CloudPuffs(const Cloud& cloud, FixedSequence& sequence) {
  const HeapProfile profile(sequence);
  const qreal left = cloud.centreX - cloud.width / 2;
  QList<Puff> puffs;
  for (qreal x = left + cloud.height * 0.15; x < left + cloud.width - cloud.height * 0.15;) {
    const qreal rise = profile.At((x - left) / cloud.width);
    const qreal radius = cloud.height * (0.2 + 0.3 * rise) * sequence.Next(0.75, 1.25);
    const qreal top = cloud.base - cloud.height * rise + radius;  // centre of the highest puff
    for (qreal y = cloud.base - radius * 0.5;; y -= radius * 0.8) {
      const qreal wobble = sequence.Next(-0.2, 0.2) * radius;
      puffs.append({QPointF(x + wobble, std::max(y, top)), radius * sequence.Next(0.85, 1.15)});
      if (y <= top) break;
    }
    x += radius * sequence.Next(0.55, 0.8);
  }
  // Small puffs along the top give it the cauliflower texture of a heap cloud.
  for (qreal x = left + cloud.width * 0.12; x < left + cloud.width * 0.88;) {
    const qreal rise = profile.At((x - left) / cloud.width);
    const qreal radius = cloud.height * 0.16 * sequence.Next(0.7, 1.3);
    const qreal y = cloud.base - cloud.height * rise + radius * sequence.Next(0.6, 1.1);
    puffs.append({QPointF(x, std::min(y, cloud.base - radius)), radius});
    x += radius * sequence.Next(1.0, 1.6);
  }
  return puffs;
}

// A soft round blob of white, solid in the middle and fading out at the rim.
void DrawPuff(QPainter& painter, const Puff& puff) {
  QRadialGradient gradient(puff.centre, puff.radius);
  gradient.setColorAt(0.0, QColor(255, 255, 255, 255));
  gradient.setColorAt(0.7, QColor(255, 255, 255, 240));
  gradient.setColorAt(0.9, QColor(255, 255, 255, 110));
  gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(puff.centre, puff.radius, puff.radius);
}

// Draws one cloud onto the sky. It is built on a layer of its own so that it can be shaded
// and its underside faded as a whole: sunlit white on top, grey-blue towards a flat base.
void DrawCloud(QPainter& sky, const Cloud& cloud, FixedSequence& sequence) {
  const QRectF area(cloud.centreX - cloud.width * 0.6, cloud.base - cloud.height * 1.6,
                    cloud.width * 1.2, cloud.height * 2.0);
  QImage layer(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);

  QPainter painter(&layer);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-area.topLeft());
  for (const Puff& puff : CloudPuffs(cloud, sequence)) DrawPuff(painter, puff);

  QLinearGradient shade(0, cloud.base - cloud.height * 0.5, 0, cloud.base);
  shade.setColorAt(0, QColor(172, 190, 222, 0));
  shade.setColorAt(1, QColor(172, 190, 222, 150));
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(area, shade);

  QLinearGradient underside(0, cloud.base - cloud.height * 0.08, 0,
                            cloud.base + cloud.height * 0.2);
  underside.setColorAt(0, Qt::black);
  underside.setColorAt(1, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.fillRect(area, underside);
  painter.end();

  // Clouds in the lower half are nearer the horizon, farther away and seen through haze.
  sky.setOpacity(1.0 - 0.6 * std::max(0.0, cloud.base / kSkyHeight - 0.5));
  sky.drawImage(area.topLeft(), layer);
  sky.setOpacity(1.0);
}

void DrawSkyGradient(QPainter& painter) {
  QLinearGradient gradient(0, 0, 0, kSkyHeight);
  gradient.setColorAt(0.0, QColor(34, 92, 182));
  gradient.setColorAt(0.55, QColor(92, 152, 220));
  gradient.setColorAt(1.0, QColor(178, 214, 242));
  painter.fillRect(0, 0, kSkyWidth, kSkyHeight, gradient);
}

// ---------------------------------------------------------------------------------------------
// Program icon

const QColor kPaper(236, 236, 236);
const QColor kPaperEdge(110, 110, 110);
const QColor kPaperFold(204, 204, 204);
const QColor kTextInk(0, 0, 0);

// Where the parts of the icon go for one size, all in whole pixels.
struct SheetLayout {
  QRect page;          // the sheet, outline included
  int border;          // outline width
  int fold;            // side of the folded-down top-right corner
  QRect text;          // the area the text lines fill; the fold cuts into its top right
  int rightColumnTop;  // where the right-hand column may start, below the fold
  int columnGap;
  int lineThickness;
  int linePitch;  // from the top of one line to the top of the next
};

SheetLayout LayoutFor(int size) {
  auto scaled = [size](qreal fraction, int least) {
    return std::max(least, qRound(size * fraction));
  };
  SheetLayout layout;
  const int marginY = scaled(1.0 / 32, 1);
  const int height = size - 2 * marginY;
  const int width = std::min(size, qRound(height * 0.8));
  layout.page = QRect((size - width) / 2, marginY, width, height);
  layout.border = scaled(1.0 / 64, 1);
  layout.fold = scaled(0.22, 3);
  const int pad = scaled(1.0 / 12, 1);
  const int inset = layout.border + pad;
  layout.text = QRect(QPoint(layout.page.left() + inset, layout.page.top() + inset),
                      QPoint(layout.page.right() - inset, layout.page.bottom() - inset));
  layout.rightColumnTop = layout.page.top() + layout.fold + scaled(1.0 / 16, 1);
  layout.columnGap = scaled(1.0 / 16, 1);
  // Lines get thinner in proportion as the icon grows, so large sizes show more of them
  // rather than the same few as thick bars; a gap of two pixels keeps small ones legible.
  layout.lineThickness = scaled(1.0 / 44, 1);
  layout.linePitch = layout.lineThickness + scaled(1.0 / 24, 2);
  return layout;
}

// The outline of the sheet with its top-right corner cut off, inset by `inset` pixels.
QPolygonF SheetOutline(const SheetLayout& layout, qreal inset) {
  const QRectF page(layout.page);
  const qreal left = page.left() + inset, top = page.top() + inset;
  const qreal right = page.right() + 1 - inset, bottom = page.bottom() + 1 - inset;
  // Moving the diagonal inward by `inset` shifts where it meets the top and right edges.
  const qreal cut = layout.fold - inset + inset * std::numbers::sqrt2 - inset;
  return QPolygonF({QPointF(left, top), QPointF(right - cut, top), QPointF(right, top + cut),
                    QPointF(right, bottom), QPointF(left, bottom)});
}

// The folded-down corner, a right-angled triangle under the cut, inset by `inset` pixels.
QPolygonF FoldOutline(const SheetLayout& layout, qreal inset) {
  const qreal left = layout.page.right() + 1 - layout.fold + inset;
  const qreal top = layout.page.top();
  const qreal bottom = top + layout.fold - inset;
  const qreal leg = layout.fold - 2 * inset - inset * std::numbers::sqrt2;
  return QPolygonF(
      {QPointF(left, bottom - leg), QPointF(left, bottom), QPointF(left + leg, bottom)});
}

// Each part is drawn whole in the edge colour and then again, inset by the border width, in
// its own colour, which leaves an outline of even width on every side.
void DrawSheet(QPainter& painter, const SheetLayout& layout) {
  const std::pair<QPolygonF (*)(const SheetLayout&, qreal), QColor> parts[] = {
      {SheetOutline, kPaper}, {FoldOutline, kPaperFold}};
  painter.setPen(Qt::NoPen);
  for (const auto& [outline, colour] : parts) {
    painter.setBrush(kPaperEdge);
    painter.drawPolygon(outline(layout, 0));
    painter.setBrush(colour);
    painter.drawPolygon(outline(layout, layout.border));
  }
}

// Lengths of successive lines as a share of the column: full lines with a short one where a
// paragraph ends.
constexpr qreal kLineLengths[] = {1.0, 0.85, 1.0, 0.55, 0.95, 1.0, 0.7, 1.0, 0.9, 0.45};
constexpr int kLineLengthCount = int(std::size(kLineLengths));

// One column of lines from `columnTop` down. Both columns keep to the same grid of rows, the
// way the lines of a two-column page line up.
void DrawTextColumn(QPainter& painter, const SheetLayout& layout, int left, int width,
                    int columnTop, int firstLength) {
  int line = 0;
  for (int top = layout.text.top(); top + layout.lineThickness <= layout.text.bottom() + 1;
       top += layout.linePitch) {
    if (top < columnTop) continue;
    const qreal share = kLineLengths[(firstLength + line++) % kLineLengthCount];
    const int length = std::max(std::min(2, width), qRound(width * share));
    painter.fillRect(left, top, length, layout.lineThickness, kTextInk);
  }
}

void DrawText(QPainter& painter, const SheetLayout& layout) {
  const int columnWidth = (layout.text.width() - layout.columnGap) / 2;
  DrawTextColumn(painter, layout, layout.text.left(), columnWidth, layout.text.top(), 0);
  DrawTextColumn(painter, layout, layout.text.right() + 1 - columnWidth, columnWidth,
                 layout.rightColumnTop, 4);
}

}  // namespace

QPixmap OkGlyph(qreal devicePixelRatio) { return TwoStateGlyph(devicePixelRatio, DrawCheckMark); }

QPixmap CancelGlyph(qreal devicePixelRatio) {
  return TwoStateGlyph(devicePixelRatio, DrawCancelSign);
}

QIcon GlyphIcon(const QPixmap& glyph) {
  QIcon icon;
  AddGlyphStates(icon, glyph);
  return icon;
}

QIcon GlyphIcon(GlyphPainter draw) {
  QIcon icon;
  for (qreal ratio : {1.0, 1.5, 2.0}) AddGlyphStates(icon, draw(ratio));
  return icon;
}

QPixmap SkyBackground() {
  // Drawing the clouds takes longer than the rest of opening a window, so the picture is
  // drawn once and kept, shared by every window that shows it.
  static const QString key = QStringLiteral("tolvane-sky-%1x%2").arg(kSkyWidth).arg(kSkyHeight);
  QPixmap kept;
  if (QPixmapCache::find(key, &kept)) return kept;
  QImage sky(kSkyWidth, kSkyHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&sky);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawSkyGradient(painter);
  FixedSequence sequence(20240611u);
  for (const Cloud& cloud : kClouds) DrawCloud(painter, cloud, sequence);
  painter.end();
  kept = QPixmap::fromImage(sky.convertToFormat(QImage::Format_RGB32));
  QPixmapCache::insert(key, kept);
  return kept;
}

QPixmap ProgramIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  const SheetLayout layout = LayoutFor(size);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);  // only the fold's diagonal is not axis-aligned
  DrawSheet(painter, layout);
  DrawText(painter, layout);
  painter.end();
  return QPixmap::fromImage(icon);
}

}  // namespace tolvane
