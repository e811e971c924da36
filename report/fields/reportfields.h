#pragma once

#include <QString>
#include <array>
#include <cstdint>

// One cell of the report sheet in report-image pixels; edges are inclusive.
// Val is the colour state: 0 left as in the template, 1 painted from PAL1, 2 from PAL2.
struct TReportField
{
    std::uint8_t Val = 0;
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
};

constexpr int ReportFieldCount = 80;
constexpr int ReportImageWidth = 7016, ReportImageHeight = 4961;
constexpr int StripWidth = 26970, StripHeight = 475;
constexpr int ReportDotsPerMeter = 23622; // 600 dpi
constexpr int ReportLevelCount = 7;

using ReportFieldTable = std::array<TReportField, ReportFieldCount>;

// The 80 cells in level order (level 1 to 7, left to right within a level), every Val 0.
ReportFieldTable levelOrderCells();

// 1-based position in level order of report field fieldNum (1..80); 0 for a number out of range.
int levelPositionOfField(int fieldNum);

// Field order: result[k] = levelCells[levelPositionOfField(k + 1) - 1], whole records, Val
// included.
ReportFieldTable arrangeInFieldOrder(const ReportFieldTable& levelCells);

// First column of the field's slice in the palette strips: the sum of the widths of the fields
// before it.
int stripX(const ReportFieldTable& fieldOrder, int fieldIndex0);

// First strip row copied onto the cell when it is painted: 0 for a 475-row cell, 1 for a
// 474-row cell, so that every slice ends its frame at strip row 473.
int stripFirstRow(const TReportField& cell);

// What is printed in a field's cell: its code ("A1", "C14"), its caption, its level and
// the name of the group box under its column (empty for levels 1 and 2).
struct ReportCellText
{
    QString code;
    QString caption;
    int level;
    QString group;
};
ReportCellText cellText(int fieldNum);

// The seven level rows: number, first and last pixel row, label printed in the label column.
struct ReportLevel
{
    int number;
    int top;
    int bottom;
    QString label;
};
const std::array<ReportLevel, ReportLevelCount>& reportLevels();
