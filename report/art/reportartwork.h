#pragma once

#include "reportfields.h"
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

// The fill of each cell in field order when the sheet is drawn; an invalid colour leaves the
// cell as white as the ground.
using CellFills = std::array<QColor, ReportFieldCount>;

// Draws the report sheet: the template and the palette strips embedded in the program, and the
// chart of the report documents. Every text is laid out once and drawn the same way everywhere,
// so that a painted cell differs from the white one only by its colour.
class ReportArtwork
{
public:
    // How a cell is drawn. The report image prints its code and caption. The documents' chart,
    // printed smaller, prints the code alone in the middle (a key names the cells) and hatches
    // the emerging cells and their legend swatch, so that the three values differ in grey too.
    enum class CellStyle { CodeAndCaption, CodeAndHatch };

    explicit ReportArtwork(const ReportFonts& fonts, CellStyle cellStyle = CellStyle::CodeAndCaption);

    // Breaks every text into lines; false, with the texts that do not fit listed in problems.
    bool layOut(QStringList& problems);

    // The whole sheet in sheet pixels (600 dpi, origin at the sheet's top-left corner) onto any
    // painter, which may scale it onto a page: label column, the 80 cells filled as fills says,
    // group row and legend. Nothing is drawn outside sheetDrawnArea(). The painter's state is
    // restored afterwards.
    void drawSheet(QPainter& painter, const CellFills& fills) const;
    static QRect sheetDrawnArea();

    // The legend: rows 0 to 2 are the ratings in rating order; the swatches of rows 3 and 4
    // below them stay free for other marks a document explains.
    static constexpr int LegendRowCount = 5;
    static QRect legendSwatch(int row);
    // Frames the swatch of row and prints label beside it; the caller paints the swatch first.
    void drawLegendEntry(QPainter& painter, int row, const QString& label) const;
    // Whether label, printed beside a swatch, ends inside the sheet's drawn area.
    bool legendLabelFits(const QString& label) const;
    const ReportFonts& fonts() const { return m_fonts; }

    // The diagonal hatch of an emerging cell over box, in the units of the painter (sheet pixels
    // or page units, both 1/600 inch).
    static void drawEmergingHatch(QPainter& painter, const QRectF& box);

    // 7016 x 4961, RGBA, opaque, 600 dpi: label column, the 80 cells, group row and legend.
    QImage reportTemplate() const;
    // 26970 x 475, RGB: the 80 cells side by side in field order on the fill colour.
    QImage paletteStrip(const QColor& fill) const;

private:
    // A cell's texts, placed relative to the top-left pixel of its frame.
    struct CellText
    {
        TextStack code;
        TextStack caption;
        qreal centreX = 0;
        int codeTop = 0;
        int captionTop = 0;
    };
    struct BoxText
    {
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
    void drawCells(QPainter& painter, const CellFills& fills) const;

    ReportFonts m_fonts;
    CellStyle m_cellStyle = CellStyle::CodeAndCaption;
    std::array<CellText, 80> m_cells;
    std::array<BoxText, 7> m_levels;
    std::array<BoxText, 4> m_groups;
};
