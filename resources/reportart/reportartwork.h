#pragma once

#include "reportfonts.h"
#include "textblock.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <array>

// Fill colours of the two palette strips: rating 1 (emerging) and rating 2 (mastered).
inline const QColor emergingFill{253, 226, 114};
inline const QColor masteredFill{253, 168, 114};

// Draws the report template and the palette strips. Every text is laid out once and drawn the
// same way in the template and in the strips, so that a painted cell differs from the white one
// only by its colour.
class ReportArtwork {
public:
    explicit ReportArtwork(const ReportFonts& fonts);

    // Breaks every text into lines; false, with the texts that do not fit listed in problems.
    bool layOut(QStringList& problems);

    // 7016 x 4961, RGBA, opaque, 600 dpi: label column, the 80 cells, group row and legend.
    QImage reportTemplate() const;
    // 26970 x 475, RGB: the 80 cells side by side in field order on the fill colour.
    QImage paletteStrip(const QColor& fill) const;

private:
    // A cell's texts, placed relative to the top-left pixel of its frame.
    struct CellText {
        TextStack code;
        TextStack caption;
        qreal centreX = 0;
        int codeTop = 0;
        int captionTop = 0;
    };
    struct BoxText {
        TextStack stack;
        int top = 0;
    };

    bool layOutCell(int fieldNum, const QRect& frame, QStringList& problems);
    bool layOutLevel(int level, QStringList& problems);
    bool layOutGroup(int group, QStringList& problems);
    void drawCellText(QPainter& painter, int fieldNum, const QPoint& origin) const;
    void drawLevelColumn(QPainter& painter) const;
    void drawGroupRow(QPainter& painter) const;
    void drawLegend(QPainter& painter) const;

    ReportFonts m_fonts;
    std::array<CellText, 80> m_cells;
    std::array<BoxText, 7> m_levels;
    std::array<BoxText, 4> m_groups;
};
