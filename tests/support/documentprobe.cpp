/*
 * Finds the chart on a rendered PDF page and reads its colours and lines back from the image.
 * Three units meet here: sheet pixels, in which the layout is given, PDF points, in which words
 * are placed, and pixels of the page image. find() must succeed before anything else is asked,
 * since it stores the image, the scale and the offset. pixelOf() then turns sheet positions into
 * image pixels for the colour and line checks, while the edge methods answer in points.
 */
#include "documentprobe.h"

#include "reportfields.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

#include <cmath>

namespace {

// Right is the last column inside the cell, hence the 1: columns 10 to 19 have their centre at 15.
// Field numbers start at 1 and are not checked.
QPointF cellTopCentre(int fieldNum)
{
    const TReportField cell = arrangeInFieldOrder(levelOrderCells())[fieldNum - 1];
    return QPointF((cell.Left + cell.Right + 1) / 2.0, cell.Top);
}

// Black on white passes when it covers more than about 57 percent of a pixel, so a thin line
// blended into its background may not count.
bool dark(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// The framed boxes of the sheet in sheet pixels, inclusive edges, with their names.
struct FramedBox
{
    QString name;
    QRect box;
};

QList<FramedBox> framedBoxes()
{
    // QRect takes two corner points as inclusive, so 236 to 827 is 592 wide; its four-number
    // constructor would read the last two as width and height.
    auto edges = [](int left, int top, int right, int bottom) {
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    QList<FramedBox> boxes;
    const ReportFieldTable cells = arrangeInFieldOrder(levelOrderCells());
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const TReportField& cell = cells[num - 1];
        boxes << FramedBox{QStringLiteral("%1 of level %2").arg(cellText(num).code).arg(cellText(num).level),
                           edges(cell.Left, cell.Top, cell.Right, cell.Bottom)};
    }
    for (const ReportLevel& level : reportLevels())
        boxes << FramedBox{QStringLiteral("label of level %1").arg(level.number),
                           edges(236, level.top, 827, level.bottom)};
    // The group row's boxes are written out here rather than taken from a table, so a change to
    // that row of the sheet must be repeated in these numbers.
    boxes << FramedBox{QStringLiteral("group row: empty box"), edges(236, 3838, 827, 4205)}
          << FramedBox{QStringLiteral("group row: Отказ"), edges(885, 3838, 1181, 4193)}
          << FramedBox{QStringLiteral("group row: Получение"), edges(1239, 3826, 3307, 4193)}
          << FramedBox{QStringLiteral("group row: Социальное взаимодействие"), edges(3365, 3826, 5433, 4193)}
          << FramedBox{QStringLiteral("group row: Информация"), edges(5491, 3826, 6850, 4193)};
    return boxes;
}

} // namespace

// The tolerance is inclusive and applies to each channel alone: with 3, a red of 200 matches 203
// but not 204. An invalid colour matches nothing, where its zero channels would otherwise pass for
// black.
bool closeColours(const QColor& a, const QColor& b, int tolerance)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool ChartProbe::find(const poppler::Words& words, const QImage& page1, int dpi, QString& error, int page)
{
    m_page = page1;
    m_pixelsPerPoint = dpi / 72.0;
    const poppler::Word* first = nullptr;
    const poppler::Word* last = nullptr;
    const poppler::Word* level = nullptr;
    // A word may occur more than once on the page: the first A1, the lowest C17 and the highest
    // Уровень are taken.
    for (const poppler::Word& word : words.words) {
        if (word.page != page)
            continue;
        if (word.text == QLatin1String("A1") && !first)
            first = &word;
        if (word.text == QLatin1String("C17") && (!last || word.box.top() > last->box.top()))
            last = &word;
        if (word.text == QStringLiteral("Уровень") && (!level || word.box.top() < level->box.top()))
            level = &word;
    }
    if (!first || !last || !level) {
        error = QStringLiteral("the codes A1, C17 or the word Уровень are not on page %1").arg(page);
        return false;
    }
    const QPointF a = cellTopCentre(1), b = cellTopCentre(80);
    // Points per sheet pixel: cells 6000 sheet pixels apart whose codes are 600 points apart give
    // 0.1. Across, this needs each code centred in its cell; down, the codes need only sit equally
    // deep in their cells, as that depth cancels out in the difference.
    m_scale = (last->box.center().x() - first->box.center().x()) / (b.x() - a.x());
    const qreal yScale = (last->box.top() - first->box.top()) / (b.y() - a.y());
    // The two scales may differ by one percent: 0.1005 down against 0.1 across passes, 0.102 does
    // not.
    if (std::abs(yScale / m_scale - 1) > 0.01) {
        error = QStringLiteral("the chart is not scaled alike across and down (%1 and %2)")
                    .arg(m_scale)
                    .arg(yScale);
        return false;
    }
    // A centred code gives the horizontal offset at once. Its depth in the cell is not known, so
    // the vertical offset is measured from a frame line instead.
    const qreal left = first->box.center().x() - a.x() * m_scale;
    // Up from the first level label to the top frame of its box, sheet row 118.
    const int x = qRound(level->box.center().x() * m_pixelsPerPoint);
    // Starts one pixel above the word's box, so that its own dark letters are not taken for the
    // frame.
    int y = qRound(level->box.top() * m_pixelsPerPoint) - 1;
    while (y > 0 && !dark(m_page.pixel(x, y)))
        --y;
    if (y <= 0) {
        error = QStringLiteral("no frame above the first level label");
        return false;
    }
    // The middle of the pixel row found. At 144 dpi there are 2 pixels to a point, so row 100 lies
    // at 50.25 points; with a scale of 0.1 the vertical offset is then 50.25 - 11.9 = 38.35.
    const qreal frameTop = (y + 0.5) / m_pixelsPerPoint;
    m_offset = QPointF(left, frameTop - 119 * m_scale); // the 2-pixel line covers rows 118, 119
    return true;
}

// With the offset 38.35 and scale 0.1, sheet row 119 is at 50.25 points and, at 144 dpi, in pixel
// row 100. Rounding down keeps a position just off the page at -1, where a plain cast would move
// it to 0. The result is not held within the image.
QPoint ChartProbe::pixelOf(const QPointF& sheetPoint) const
{
    const QPointF points = m_offset + sheetPoint * m_scale;
    return QPoint(int(std::floor(points.x() * m_pixelsPerPoint)),
                  int(std::floor(points.y() * m_pixelsPerPoint)));
}

QColor ChartProbe::fillOf(int fieldNum) const
{
    return patternOf(fieldNum).ground;
}

ChartProbe::Pattern ChartProbe::patternOf(int fieldNum) const
{
    const TReportField cell = arrangeInFieldOrder(levelOrderCells())[fieldNum - 1];
    // Clear of the frame, and of the code and its plate in the middle of the cell.
    const QPoint from = pixelOf(QPointF(cell.Left + 14, (cell.Top + cell.Bottom) / 2.0 + 110));
    const QPoint to = pixelOf(QPointF(cell.Right - 14, cell.Bottom - 14));
    QHash<QRgb, int> counts;
    // Each exact colour is counted apart, so the blended pixels at line edges split into small
    // counts and the ground stands out as the commonest colour.
    for (int y = from.y(); y <= to.y(); ++y)
        for (int x = from.x(); x <= to.x(); ++x)
            ++counts[m_page.pixel(x, y)];
    Pattern pattern;
    int most = 0, all = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        all += it.value();
        if (it.value() > most) {
            most = it.value();
            pattern.ground = QColor(it.key());
        }
    }
    // No pixels were sampled, so the pattern goes back as it was made, and the division below is
    // never by zero.
    if (all == 0)
        return pattern;
    int darker = 0;
    // A pixel belongs to the hatch when it is more than 60 grey levels darker than the ground: on
    // a ground of 200, below 140. On a ground of 60 or less nothing can count.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (qGray(it.key()) < qGray(pattern.ground.rgb()) - 60)
            darker += it.value();
    pattern.hatchShare = double(darker) / all;
    return pattern;
}

double ChartProbe::darkShare(const QPointF& from, const QPointF& to) const
{
    const QPoint a = pixelOf(from), b = pixelOf(to);
    // Stepping along the longer axis leaves no gap: from (10, 5) to (14, 7) the pixels are (10,
    // 5), (11, 5), (12, 6), (13, 6) and (14, 7). Both ends are read, hence steps + 1 in the share.
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    if (steps == 0)
        return dark(m_page.pixel(a)) ? 1 : 0;
    int darkCount = 0;
    for (int i = 0; i <= steps; ++i) {
        const QPoint p(a.x() + (b.x() - a.x()) * i / steps, a.y() + (b.y() - a.y()) * i / steps);
        darkCount += dark(m_page.pixel(p)) ? 1 : 0;
    }
    return double(darkCount) / (steps + 1);
}

QStringList ChartProbe::missingFrameSides() const
{
    // A frame line is 2 sheet pixels wide, less than a page pixel at the resolutions read: a
    // side shows when, at every pixel along it, a pixel on the line or next to it is dark.
    auto shows = [this](const QPointF& from, const QPointF& to) {
        const QPoint a = pixelOf(from), b = pixelOf(to);
        const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        for (int i = 0; i <= steps; ++i) {
            const QPoint p(a.x() + (steps ? (b.x() - a.x()) * i / steps : 0),
                           a.y() + (steps ? (b.y() - a.y()) * i / steps : 0));
            bool found = false;
            // Looks at the 3 by 3 pixels around the point, as rounding can put the line one pixel
            // aside. valid() comes first because neighbours may lie outside the image.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found =
                        m_page.valid(p.x() + dx, p.y() + dy) && dark(m_page.pixel(p.x() + dx, p.y() + dy));
            if (!found)
                return false;
        }
        return true;
    };
    QStringList missing;
    for (const FramedBox& framed : framedBoxes()) {
        // The middle of each line, clear of the corners where the other sides meet it.
        const QRectF box(framed.box.left(), framed.box.top(), framed.box.width(), framed.box.height());
        const qreal inX = box.width() / 8, inY = box.height() / 8, line = 1; // the line's middle
        const struct
        {
            const char* side;
            QPointF from, to;
        } sides[] = {
            {"left", {box.left() + line, box.top() + inY}, {box.left() + line, box.bottom() - inY}},
            {"right", {box.right() - line, box.top() + inY}, {box.right() - line, box.bottom() - inY}},
            {"top", {box.left() + inX, box.top() + line}, {box.right() - inX, box.top() + line}},
            {"bottom", {box.left() + inX, box.bottom() - line}, {box.right() - inX, box.bottom() - line}},
        };
        for (const auto& side : sides)
            if (!shows(side.from, side.to))
                missing << QStringLiteral("%1: %2").arg(framed.name, QLatin1String(side.side));
    }
    return missing;
}

qreal ChartProbe::rightEdgeInPoints() const
{
    // One past 6850, the last column of the group row's rightmost box, so this is the outer side
    // of its frame.
    return m_offset.x() + 6851 * m_scale;
}

qreal ChartProbe::topEdgeInPoints() const
{
    return m_offset.y() + 118 * m_scale;
}

qreal ChartProbe::bottomEdgeInPoints() const
{
    // One past row 4205, where the empty box of the group row ends, 12 rows below its neighbours.
    return m_offset.y() + 4206 * m_scale;
}
