/*
 * Counts a panel's rows, turns them into pixel heights, and stacks such heights into panel
 * positions.
 */
#include "viewgeometry.h"

#include "skillgrouping.h"

namespace ViewGeometry {

PanelLayout layoutRows(int rows)
{
    PanelLayout layout;
    layout.rows = rows;
    layout.commentTop = rowTop(layout.rows);
    // Three rows put the comment box at 36 + 3 * 72 = 252, so the height is 252 + 120 + 8 = 380.
    layout.height = layout.commentTop + CommentHeight + Margin;
    return layout;
}

PanelLayout layoutPanel(const FieldPanelPlan& panel)
{
    int rows = 0;
    // The 1 is the heading row, which a block without skills still takes.
    for (const SkillBlockPlan& block : panel.blocks)
        rows += 1 + block.rows.size();
    return layoutRows(rows);
}

QVector<int> panelTops(const QVector<int>& panelHeights)
{
    QVector<int> tops;
    int top = Margin;
    for (int height : panelHeights) {
        tops.append(top);
        top += height + Margin;
    }
    return tops;
}

} // namespace ViewGeometry
