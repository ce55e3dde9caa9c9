#include "commands/phone_list_pages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "commands/fonts.h"

namespace tolvane {
namespace {

constexpr qreal kTextPoints = 9, kHeadingPoints = 12;
constexpr qreal kLabelColumn = 0.34;  // of the page's width, for the label of an entry line

QFont ListFont(qreal points, bool bold = false) {
  QFont font = MakeFont(kTextFont);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QString Joined(const std::vector<std::string>& parts, std::size_t from, const char* between) {
  QString text;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) text += QString::fromLatin1(between);
    text += QString::fromStdString(parts[i]);
  }
  return text;
}

// The lines of each page: [first, end) of the list's lines.
struct PageLines {
  std::size_t first, end;
};

std::vector<PageLines> Paginate(const PhoneList& list, std::size_t perPage) {
  std::vector<PageLines> pages;
  std::size_t first = 0;
  while (first < list.lines.size()) {
    std::size_t end = first;
    // A whole entry (its line and its address line) at a time.
    while (end < list.lines.size()) {
      std::size_t next = end + 1;
      if (next < list.lines.size() && list.lines[next].kind == PhoneListLine::Kind::Address) ++next;
      if (next - first > perPage && end > first) break;
      end = next;
    }
    pages.push_back({first, end});
    first = end;
  }
  if (pages.empty()) pages.push_back({0, 0});  // an empty book still has its heading
  return pages;
}

}  // namespace

void PaintPhoneList(const PhoneList& list, QPagedPaintDevice& device) {
  QPainter painter(&device);
  const QFont text = ListFont(kTextPoints), heading = ListFont(kHeadingPoints, true);
  const QFontMetricsF textMetrics(text, &device), headingMetrics(heading, &device);
  const qreal width = device.width(), height = device.height();
  const qreal line = textMetrics.lineSpacing();
  const qreal top = headingMetrics.lineSpacing() + line;  // the heading, its rule and a gap
  const qreal bottom = height - 2 * line;                 // the page number below a gap
  const auto perPage = static_cast<std::size_t>(std::max<qreal>(1, (bottom - top) / line));
  const std::vector<PageLines> pages = Paginate(list, perPage);
  const qreal labelWidth = width * kLabelColumn, indent = textMetrics.horizontalAdvance(QStringLiteral("MMM"));

  const QString book = QString::fromStdString(list.book), date = QString::fromStdString(list.date);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) device.newPage();
    painter.setFont(heading);
    const QRectF head(0, 0, width, headingMetrics.lineSpacing());
    painter.drawText(head, Qt::AlignLeft | Qt::AlignVCenter,
                     headingMetrics.elidedText(book, Qt::ElideRight, width * 0.7));
    painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, date);
    painter.drawLine(QPointF(0, head.bottom() + line / 4), QPointF(width, head.bottom() + line / 4));

    painter.setFont(text);
    qreal y = top;
    for (std::size_t i = pages[p].first; i < pages[p].end; ++i, y += line) {
      const PhoneListLine& l = list.lines[i];
      if (l.kind == PhoneListLine::Kind::Address) {
        const QString address = Joined(l.parts, 0, ", ");
        painter.drawText(QRectF(indent, y, width - indent, line), Qt::AlignLeft | Qt::AlignVCenter,
                         textMetrics.elidedText(address, Qt::ElideRight, width - indent));
        continue;
      }
      const QString label = l.parts.empty() ? QString() : QString::fromStdString(l.parts[0]);
      painter.drawText(QRectF(0, y, labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                       textMetrics.elidedText(label, Qt::ElideRight, labelWidth - indent / 3));
      painter.drawText(QRectF(labelWidth, y, width - labelWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                       textMetrics.elidedText(Joined(l.parts, 1, "   "), Qt::ElideRight, width - labelWidth));
    }
    painter.drawText(QRectF(0, height - line, width, line), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()));
  }
}

void SetListMargins(QPagedPaintDevice& device) {
  device.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

std::string PhoneListPdf(const PhoneList& list) {
  std::unique_ptr<QGuiApplication> app;
  std::optional<QtMessageHandler> before;
  if (!QGuiApplication::instance()) {
    // The platform's remarks on the environment are no news to a command-line user.
    before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", qPrintable(text));
    });
    static char name[] = "tolvane", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static int argc = 3;
    app = std::make_unique<QGuiApplication>(argc, argv);
    InstallFontSubstitutes();
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(list.book));
    writer.setCreator(QStringLiteral("Tolvane"));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    SetListMargins(writer);
    PaintPhoneList(list, writer);
  }
  if (before) qInstallMessageHandler(*before);
  return buffer.data().toStdString();
}

}  // namespace tolvane
