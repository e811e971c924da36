#include "documentprobe.h"

#include "reportfields.h"

#include <QColor>

#include <cmath>

namespace {

QPointF cellTopCentre(int fieldNum)
{
    const TReportField cell = arrangeInFieldOrder(levelOrderCells())[fieldNum - 1];
    return QPointF((cell.Left + cell.Right + 1) / 2.0, cell.Top);
}

bool dark(QRgb pixel)
{
    return qGray(pixel) < 110;
}

} // namespace

bool closeColours(const QColor& a, const QColor& b, int tolerance)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool ChartProbe::find(const poppler::Words& words, const QImage& page1, int dpi, QString& error)
{
    m_page = page1;
    m_pixelsPerPoint = dpi / 72.0;
    const poppler::Word* first = nullptr;
    const poppler::Word* last = nullptr;
    const poppler::Word* level = nullptr;
    for (const poppler::Word& word : words.words) {
        if (word.page != 1)
            continue;
        if (word.text == QLatin1String("A1") && !first)
            first = &word;
        if (word.text == QLatin1String("C17") && (!last || word.box.top() > last->box.top()))
            last = &word;
        if (word.text == QStringLiteral("Уровень") && (!level || word.box.top() < level->box.top()))
            level = &word;
    }
    if (!first || !last || !level) {
        error = QStringLiteral("the codes A1, C17 or the word Уровень are not on page 1");
        return false;
    }
    const QPointF a = cellTopCentre(1), b = cellTopCentre(80);
    m_scale = (last->box.center().x() - first->box.center().x()) / (b.x() - a.x());
    const qreal yScale = (last->box.top() - first->box.top()) / (b.y() - a.y());
    if (std::abs(yScale / m_scale - 1) > 0.01) {
        error = QStringLiteral("the chart is not scaled alike across and down (%1 and %2)")
                    .arg(m_scale)
                    .arg(yScale);
        return false;
    }
    const qreal left = first->box.center().x() - a.x() * m_scale;
    // Up from the first level label to the top frame of its box, sheet row 118.
    const int x = qRound(level->box.center().x() * m_pixelsPerPoint);
    int y = qRound(level->box.top() * m_pixelsPerPoint) - 1;
    while (y > 0 && !dark(m_page.pixel(x, y)))
        --y;
    if (y <= 0) {
        error = QStringLiteral("no frame above the first level label");
        return false;
    }
    const qreal frameTop = (y + 0.5) / m_pixelsPerPoint;
    m_offset = QPointF(left, frameTop - 119 * m_scale); // the 2-pixel line covers rows 118, 119
    return true;
}

QPoint ChartProbe::pixelOf(const QPointF& sheetPoint) const
{
    const QPointF points = m_offset + sheetPoint * m_scale;
    return QPoint(int(std::floor(points.x() * m_pixelsPerPoint)),
                  int(std::floor(points.y() * m_pixelsPerPoint)));
}

QPointF ChartProbe::blankPointOf(int fieldNum) const
{
    const TReportField cell = arrangeInFieldOrder(levelOrderCells())[fieldNum - 1];
    // The caption is centred above a margin of 36 pixels over the 2-pixel bottom frame.
    return QPointF((cell.Left + cell.Right + 1) / 2.0, cell.Bottom - 20);
}

QColor ChartProbe::fillOf(int fieldNum) const
{
    const QPoint centre = pixelOf(blankPointOf(fieldNum));
    const QRgb colour = m_page.pixel(centre);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!closeColours(QColor(m_page.pixel(centre + QPoint(dx, dy))), QColor(colour), 2))
                return QColor();
    return QColor(colour);
}

double ChartProbe::darkShare(const QPointF& from, const QPointF& to) const
{
    const QPoint a = pixelOf(from), b = pixelOf(to);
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

qreal ChartProbe::rightEdgeInPoints() const
{
    return m_offset.x() + 6851 * m_scale;
}

qreal ChartProbe::topEdgeInPoints() const
{
    return m_offset.y() + 118 * m_scale;
}

qreal ChartProbe::bottomEdgeInPoints() const
{
    return m_offset.y() + 4206 * m_scale;
}
