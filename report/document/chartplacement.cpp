/*
 * Fits the drawn part of the report sheet into a box on the page and converts sheet pixels to page
 * positions. The constructor fixes scale and offset once; the rectangles and the drawing share
 * that transform, so they agree.
 */
#include "chartplacement.h"

#include <QPainter>

#include <algorithm>

ChartPlacement::ChartPlacement(const QRectF& box)
{
    const QRect drawn = ReportArtwork::sheetDrawnArea();
    // Edges are inclusive pixels: the area covers right - left + 1 of them.
    m_scale = std::min(box.width() / (drawn.width()), box.height() / (drawn.height()));
    // Moves the drawn area's own corner, not the sheet's, onto the box corner: at scale 0.5 a left
    // edge at 100 shifts the origin 50 left of the box.
    m_offset = box.topLeft() - QPointF(drawn.left(), drawn.top()) * m_scale;
}

QTransform ChartPlacement::sheetToPage() const
{
    return QTransform(m_scale, 0, 0, m_scale, m_offset.x(), m_offset.y());
}

QRectF ChartPlacement::pageRect() const
{
    return sheetToPage().mapRect(QRectF(ReportArtwork::sheetDrawnArea()));
}

QRectF ChartPlacement::cellRect(int fieldNum) const
{
    const TReportField cell = arrangeInFieldOrder(levelOrderCells())[fieldNum - 1];
    return sheetToPage().mapRect(
        QRectF(cell.Left, cell.Top, cell.Right - cell.Left + 1, cell.Bottom - cell.Top + 1));
}

QRectF ChartPlacement::levelRow(int level) const
{
    const ReportLevel& row = reportLevels()[level - 1];
    const QRect drawn = ReportArtwork::sheetDrawnArea();
    return sheetToPage().mapRect(QRectF(drawn.left(), row.top, drawn.width(), row.bottom - row.top + 1));
}

void ChartPlacement::draw(QPainter& painter, const ReportArtwork& artwork, const CellFills& fills,
                          const std::function<void(QPainter&)>& marks) const
{
    painter.save();
    // Combined with the painter's present transform, not replacing it.
    painter.setTransform(sheetToPage(), true);
    artwork.drawSheet(painter, fills);
    if (marks)
        marks(painter);
    painter.restore();
}
