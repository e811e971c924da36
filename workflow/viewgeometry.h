#pragma once

#include <QVector>

struct FieldPanelPlan;

// Pixel geometry of the rating view: a field panel starts with a caption line naming its
// report field; below it every block heading, skill and comment box takes one row of 72
// pixels; panels stack 8 pixels apart.
namespace ViewGeometry {

constexpr int Margin = 8;
constexpr int RowPitch = 72;
constexpr int RowHeight = 64;
constexpr int IconSize = 64;
constexpr int CommentHeight = 120;
// The caption line: its top, its height and where the rows start below it.
constexpr int CaptionTop = Margin;
constexpr int CaptionHeight = 20;
constexpr int FirstRowTop = CaptionTop + CaptionHeight + Margin;

constexpr int rowTop(int row)
{
    return FirstRowTop + RowPitch * row;
}
constexpr int captionWidth(int panelWidth)
{
    return panelWidth - 2 * Margin;
}
constexpr int panelWidth(int scrollBoxWidth)
{
    return scrollBoxWidth - 32;
}
constexpr int categoryNameLeft()
{
    return 80;
}
constexpr int categoryNameWidth(int panelWidth)
{
    return panelWidth - 88;
}
constexpr int skillLabelWidth(int panelWidth)
{
    return panelWidth - 180;
}
constexpr int selectorLeft(int panelWidth)
{
    return skillLabelWidth(panelWidth) + 16;
}
constexpr int selectorWidth(int panelWidth)
{
    return panelWidth - skillLabelWidth(panelWidth) - 24;
}
constexpr int commentWidth(int panelWidth)
{
    return panelWidth - 16;
}

struct PanelLayout
{
    int rows = 0; // heading and skill rows between the caption line and the comment box
    int commentTop = 0;
    int height = 0;
};

// A panel with rows heading and skill rows before its comment box.
PanelLayout layoutRows(int rows);
PanelLayout layoutPanel(const FieldPanelPlan& panel);
// Top of every panel: the first at 8, each next one 8 below the previous panel's bottom.
QVector<int> panelTops(const QVector<int>& panelHeights);

} // namespace ViewGeometry
