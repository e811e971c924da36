#include "reportartwork.h"

#include "ratingnames.h"
#include "reportfields.h"

#include <QColorSpace>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int frameLine = 2; // every line of the sheet is 2 pixels wide

// Rectangles from their inclusive edges, as the sheet's geometry is given.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The label column left of the cells, one box per level row.
constexpr int labelColumnLeft = 236, labelColumnRight = 827;

// The group row under level 7: an empty box under the label column and one box per group.
const QRect emptyGroupBox = edges(236, 3838, 827, 4205);
struct GroupBox
{
    const char* name;
    QRect box;
};
const GroupBox groupBoxes[] = {
    {"Отказ", edges(885, 3838, 1181, 4193)},
    {"Получение", edges(1239, 3826, 3307, 4193)},
    {"Социальное взаимодействие", edges(3365, 3826, 5433, 4193)},
    {"Информация", edges(5491, 3826, 6850, 4193)},
};

// The legend right of levels 1 and 2: one swatch per rating, in rating order, its label beside it.
constexpr int swatchLeft = 4782, swatchRight = 4902, swatchHeight = 120;
constexpr int firstSwatchTop = 236, swatchPitch = 177;
constexpr int legendLabelLeft = swatchRight + 1 + 64;

// Everything drawn stays inside this rectangle; the rest of the sheet is white.
const QRect drawnArea = edges(236, 118, 6850, 4205);
// The clip that keeps it so lies this far outside the area: frames run along the area's edges,
// and a renderer that rounds a clip on its edge to its own pixels (a PDF viewer at screen
// size) would cut them off. Less than the space between the cells, more than a page pixel.
constexpr int clipMargin = 24;

// Space between a box's frame and its text, and between the texts of a cell.
constexpr int cellSidePadding = 12;
constexpr int cellCodeTop = frameLine + 36;
constexpr int cellCaptionGap = 46;
constexpr int cellBottomPadding = 36;
constexpr int labelSidePadding = 28;
constexpr int groupSidePadding = 20;

QColor black()
{
    return QColor(0, 0, 0);
}

// The 2-pixel frame on the box's own edge lines: its first two and last two columns and rows.
void drawFrame(QPainter& painter, const QRect& box)
{
    painter.fillRect(QRect(box.left(), box.top(), box.width(), frameLine), black());
    painter.fillRect(QRect(box.left(), box.bottom() - frameLine + 1, box.width(), frameLine), black());
    painter.fillRect(QRect(box.left(), box.top(), frameLine, box.height()), black());
    painter.fillRect(QRect(box.right() - frameLine + 1, box.top(), frameLine, box.height()), black());
}

// Top row for a stack of text centred between the rows top and bottom (inclusive).
int centredTop(const TextStack& stack, int top, int bottom)
{
    return top + (bottom - top + 1 - stackHeight(stack)) / 2;
}

qreal centreOf(int left, int right)
{
    return (left + right + 1) / 2.0;
}

void preparePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(black());
}

bool wrapInto(TextBlock& block, const QString& text, int width, QStringList& problems)
{
    if (wrapText(text, block.font, width, block.lines))
        return true;
    problems << QStringLiteral("«%1» не помещается в ширину %2 пикселей").arg(text).arg(width);
    return false;
}

} // namespace

ReportArtwork::ReportArtwork(const ReportFonts& fonts, CellStyle cellStyle)
    : m_fonts(fonts), m_cellStyle(cellStyle)
{
}

void ReportArtwork::drawEmergingHatch(QPainter& painter, const QRectF& box)
{
    // Dark enough to stay a pattern in grey, thin enough to leave the code readable.
    constexpr qreal pitch = 34, width = 7;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(150, 105, 0), width, Qt::SolidLine, Qt::FlatCap));
    for (qreal x = box.left() - box.height(); x < box.right(); x += pitch)
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x + box.height(), box.top()));
    painter.restore();
}

bool ReportArtwork::layOut(QStringList& problems)
{
    problems.clear();
    const ReportFieldTable fields = arrangeInFieldOrder(levelOrderCells());
    for (int k = 0; k < ReportFieldCount; ++k)
        layOutCell(k + 1, QRect(0, 0, fields[k].Width, fields[k].Height), problems);
    for (int level = 0; level < ReportLevelCount; ++level)
        layOutLevel(level, problems);
    for (int group = 0; group < int(std::size(groupBoxes)); ++group)
        layOutGroup(group, problems);
    for (const QString& label : RatingNames::all()) {
        if (!legendLabelFits(label))
            problems << QStringLiteral("«%1» выходит за край листа").arg(label);
    }
    return problems.isEmpty();
}

bool ReportArtwork::legendLabelFits(const QString& label) const
{
    const qreal right = legendLabelLeft + QFontMetricsF(m_fonts.legendLabel).horizontalAdvance(label);
    return right <= drawnArea.right();
}

bool ReportArtwork::layOutCell(int fieldNum, const QRect& frame, QStringList& problems)
{
    const ReportCellText text = cellText(fieldNum);
    const int textWidth = frame.width() - 2 * (frameLine + cellSidePadding);
    CellText& cell = m_cells[fieldNum - 1];
    cell.centreX = centreOf(frame.left(), frame.right());

    cell.code = {TextBlock{m_fonts.cellCode, {}, 0}};
    cell.caption = {TextBlock{m_fonts.cellCaption, {}, 0}};
    if (m_cellStyle == CellStyle::CodeAndHatch) {
        cell.caption.clear();
        if (!wrapInto(cell.code[0], text.code, textWidth, problems))
            return false;
        cell.codeTop = centredTop(cell.code, frame.top() + frameLine, frame.bottom() - frameLine);
        return true;
    }
    if (!wrapInto(cell.code[0], text.code, textWidth, problems) ||
        !wrapInto(cell.caption[0], text.caption, textWidth, problems))
        return false;

    cell.codeTop = frame.top() + cellCodeTop;
    const int captionAreaTop = cell.codeTop + stackHeight(cell.code) + cellCaptionGap;
    const int captionAreaBottom = frame.bottom() - frameLine - cellBottomPadding;
    if (stackHeight(cell.caption) > captionAreaBottom - captionAreaTop + 1) {
        problems
            << QStringLiteral("Подпись поля %1 «%2» не помещается по высоте").arg(fieldNum).arg(text.caption);
        return false;
    }
    cell.captionTop = centredTop(cell.caption, captionAreaTop, captionAreaBottom);
    return true;
}

bool ReportArtwork::layOutLevel(int level, QStringList& problems)
{
    const ReportLevel& row = reportLevels()[level];
    const int width = labelColumnRight - labelColumnLeft + 1 - 2 * (frameLine + labelSidePadding);
    TextStack stack = {
        TextBlock{m_fonts.levelWord, {QStringLiteral("Уровень")}, 0},
        TextBlock{m_fonts.levelNumber, {QString::number(row.number)}, 44},
        TextBlock{m_fonts.levelLabel, {}, 52},
    };
    // The documents' larger type leaves no room for the level's name, which their chart prints
    // beside the row instead.
    if (m_cellStyle == CellStyle::CodeAndHatch)
        stack.removeLast();
    else if (!wrapInto(stack.last(), row.label, width, problems))
        return false;
    if (stackHeight(stack) > row.bottom - row.top + 1 - 2 * (frameLine + labelSidePadding)) {
        problems << QStringLiteral("Подпись уровня %1 не помещается по высоте").arg(row.number);
        return false;
    }
    m_levels[level].stack = stack;
    m_levels[level].top = centredTop(stack, row.top + frameLine, row.bottom - frameLine);
    return true;
}

bool ReportArtwork::layOutGroup(int group, QStringList& problems)
{
    const GroupBox& box = groupBoxes[group];
    // The documents' larger type takes some of the padding of the narrow «Отказ» box.
    const int padding = m_cellStyle == CellStyle::CodeAndHatch ? groupSidePadding / 3 : groupSidePadding;
    const int width = box.box.width() - 2 * (frameLine + padding);
    TextStack stack = {TextBlock{m_fonts.groupName, {}, 0}};
    if (!wrapInto(stack[0], QString::fromUtf8(box.name), width, problems))
        return false;
    m_groups[group].stack = stack;
    m_groups[group].top = centredTop(stack, box.box.top() + frameLine, box.box.bottom() - frameLine);
    return true;
}

void ReportArtwork::drawCellText(QPainter& painter, int fieldNum, const QPoint& origin) const
{
    const CellText& cell = m_cells[fieldNum - 1];
    drawStack(painter, cell.code, origin.x() + cell.centreX, origin.y() + cell.codeTop);
    if (!cell.caption.isEmpty())
        drawStack(painter, cell.caption, origin.x() + cell.centreX, origin.y() + cell.captionTop);
}

void ReportArtwork::drawLevelColumn(QPainter& painter) const
{
    for (int level = 0; level < ReportLevelCount; ++level) {
        const ReportLevel& row = reportLevels()[level];
        drawFrame(painter, edges(labelColumnLeft, row.top, labelColumnRight, row.bottom));
        drawStack(painter, m_levels[level].stack, centreOf(labelColumnLeft, labelColumnRight),
                  m_levels[level].top);
    }
}

void ReportArtwork::drawGroupRow(QPainter& painter) const
{
    drawFrame(painter, emptyGroupBox);
    for (int group = 0; group < int(std::size(groupBoxes)); ++group) {
        const QRect& box = groupBoxes[group].box;
        drawFrame(painter, box);
        drawStack(painter, m_groups[group].stack, centreOf(box.left(), box.right()), m_groups[group].top);
    }
}

QRect ReportArtwork::legendSwatch(int row)
{
    const int top = firstSwatchTop + row * swatchPitch;
    return edges(swatchLeft, top, swatchRight, top + swatchHeight - 1);
}

void ReportArtwork::drawLegendEntry(QPainter& painter, int row, const QString& label) const
{
    const QRect swatch = legendSwatch(row);
    drawFrame(painter, swatch);
    const TextStack stack = {TextBlock{m_fonts.legendLabel, {label}, 0}};
    drawStackLeft(painter, stack, legendLabelLeft, centredTop(stack, swatch.top(), swatch.bottom()));
}

void ReportArtwork::drawLegend(QPainter& painter) const
{
    const QColor fills[] = {QColor(255, 255, 255), emergingFill, masteredFill};
    for (int rating = 0; rating < 3; ++rating) {
        painter.fillRect(legendSwatch(rating), fills[rating]);
        if (rating == 1 && m_cellStyle == CellStyle::CodeAndHatch)
            drawEmergingHatch(painter, legendSwatch(rating));
        drawLegendEntry(painter, rating, RatingNames::of(rating));
    }
}

void ReportArtwork::drawCells(QPainter& painter, const CellFills& fills) const
{
    const ReportFieldTable fields = arrangeInFieldOrder(levelOrderCells());
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[k];
        const QRect frame = edges(cell.Left, cell.Top, cell.Right, cell.Bottom);
        if (fills[k].isValid())
            painter.fillRect(frame, fills[k]);
        if (m_cellStyle == CellStyle::CodeAndHatch && fills[k] == emergingFill) {
            drawEmergingHatch(painter, frame);
            // The code on a plate of its own, so that the hatch does not cross its letters.
            const CellText& text = m_cells[k];
            const QFontMetricsF metrics(text.code[0].font);
            const qreal width = metrics.horizontalAdvance(text.code[0].lines.value(0));
            const qreal pad = metrics.capHeight() * 0.45;
            painter.fillRect(QRectF(frame.left() + text.centreX - width / 2 - pad,
                                    frame.top() + text.codeTop - pad, width + 2 * pad,
                                    metrics.capHeight() + 2 * pad),
                             fills[k]);
        }
        drawFrame(painter, frame);
        drawCellText(painter, k + 1, frame.topLeft());
    }
}

QRect ReportArtwork::sheetDrawnArea()
{
    return drawnArea;
}

void ReportArtwork::drawSheet(QPainter& painter, const CellFills& fills) const
{
    painter.save();
    preparePainter(painter);
    painter.setClipRect(drawnArea.adjusted(-clipMargin, -clipMargin, clipMargin, clipMargin),
                        Qt::IntersectClip);
    drawLevelColumn(painter);
    drawCells(painter, fills);
    drawGroupRow(painter);
    drawLegend(painter);
    painter.restore();
}

QImage ReportArtwork::reportTemplate() const
{
    QImage image(ReportImageWidth, ReportImageHeight, QImage::Format_RGBA8888);
    image.fill(QColor(255, 255, 255));
    image.setDotsPerMeterX(ReportDotsPerMeter);
    image.setDotsPerMeterY(ReportDotsPerMeter);
    image.setColorSpace(QColorSpace::SRgb);

    QPainter painter(&image);
    drawSheet(painter, CellFills{}); // every cell white: the strips paint them
    return image;
}

QImage ReportArtwork::paletteStrip(const QColor& fill) const
{
    QImage image(StripWidth, StripHeight, QImage::Format_RGB888);
    image.fill(QColor(255, 255, 255));
    image.setDotsPerMeterX(ReportDotsPerMeter);
    image.setDotsPerMeterY(ReportDotsPerMeter);

    QPainter painter(&image);
    preparePainter(painter);
    const ReportFieldTable fields = arrangeInFieldOrder(levelOrderCells());
    constexpr int lastFramedRow = StripHeight - 2; // the row above stays white in every slice
    for (int k = 0; k < ReportFieldCount; ++k) {
        const TReportField& cell = fields[k];
        const int left = stripX(fields, k);
        const int right = left + cell.Width - 1;
        const int top = stripFirstRow(cell);
        // The slice is copied onto the cell from its top frame down to the row above the cell's
        // Bottom line, so it carries the top frame twice, the side frames and one bottom row:
        // together with the template's own Bottom line the painted cell shows a 2-pixel frame.
        painter.fillRect(edges(left, top, right, lastFramedRow), fill);
        painter.fillRect(edges(left, top, right, top + frameLine - 1), black());
        painter.fillRect(edges(left, lastFramedRow, right, lastFramedRow), black());
        painter.fillRect(edges(left, top, left + frameLine - 1, lastFramedRow), black());
        painter.fillRect(edges(right - frameLine + 1, top, right, lastFramedRow), black());
        drawCellText(painter, k + 1, QPoint(left, top));
    }
    return image;
}
