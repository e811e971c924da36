#pragma once

#include "popplertools.h"

#include <QImage>
#include <QPointF>
#include <QRgb>

// Finds the chart of the 80 cells on page 1 of a rendered document and reads it back, from the
// outside: the scale and the left edge from the printed codes of the first and the last cell
// (A1 and C17 of level 7), the top edge from the frame above the first "Уровень" label.
class ChartProbe
{
public:
    // False, with the reason in error, when the chart cannot be found. The chart is on page 1
    // unless a long heading left it too little room there: then page names the page.
    bool find(const poppler::Words& words, const QImage& page1, int dpi, QString& error, int page = 1);

    // Page pixel of a point given in report-sheet pixels.
    QPoint pixelOf(const QPointF& sheetPoint) const;
    // The colour of the field's cell: the ground of its pattern (below).
    QColor fillOf(int fieldNum) const;
    // What fills the lower part of the field's cell, below its code: the colour most of its
    // pixels have (the ground) and the share of pixels much darker than it (a hatch).
    struct Pattern
    {
        QColor ground;
        double hatchShare = 0;
    };
    Pattern patternOf(int fieldNum) const;
    // The share of dark pixels (0..1) along a line between two sheet points.
    double darkShare(const QPointF& from, const QPointF& to) const;
    // The frames of the sheet (the 80 cells, the level labels and the group row) of which a
    // side does not show along its whole length, named "C17 of level 7: right": a frame line
    // the renderer lost, to the clip or to a neighbour. Read on a chart without fills or
    // marks, where anything dark beside a frame line is the line.
    QStringList missingFrameSides() const;
    // Where the chart's drawn area lies on the page, in points.
    qreal rightEdgeInPoints() const;
    qreal topEdgeInPoints() const;
    qreal bottomEdgeInPoints() const;

    const QImage& image() const { return m_page; }

private:
    QImage m_page;
    qreal m_pixelsPerPoint = 1;
    qreal m_scale = 1; // points per sheet pixel
    QPointF m_offset;  // page point of sheet (0, 0)
};

// Whether two colours differ by at most tolerance in every channel.
bool closeColours(const QColor& a, const QColor& b, int tolerance = 3);
