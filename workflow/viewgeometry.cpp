#include "viewgeometry.h"

namespace ViewGeometry {

PanelLayout layoutPanel(const FieldPanelPlan& panel)
{
    PanelLayout layout;
    for (const SkillBlockPlan& block : panel.blocks)
        layout.rows += 1 + block.rows.size();
    layout.commentTop = rowTop(layout.rows);
    layout.height = layout.commentTop + CommentHeight + Margin;
    return layout;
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
