#pragma once

#include "reportartwork.h"

#include <QRectF>
#include <QTransform>

#include <functional>

// Where the chart of the 80 cells lands on a page: the drawn area of the report sheet (label
// column, cells, group row and legend), scaled as large as fits a box, at its top-left corner.
class ChartPlacement
{
public:
    explicit ChartPlacement(const QRectF& box);

    qreal scale() const { return m_scale; }
    QTransform sheetToPage() const;
    QRectF pageRect() const;             // the drawn area on the page
    QRectF cellRect(int fieldNum) const; // the cell's frame on the page
    QRectF levelRow(int level) const;    // the level's row (1..7) on the page, full chart width

    // Draws the sheet with its cells filled; marks, given the painter in sheet pixels, then
    // draws over it (signs on cells, legend entries).
    void draw(QPainter& painter, const ReportArtwork& artwork, const CellFills& fills,
              const std::function<void(QPainter&)>& marks = nullptr) const;

private:
    qreal m_scale = 1;
    QPointF m_offset; // page position of the sheet's origin
};
