#include "skillgrouping.h"

namespace {

QVector<SkillBlockPlan> blocksOfField(const QVector<TMainDBSkills>& rows, qint32 fieldNum)
{
    QVector<SkillBlockPlan> blocks;
    bool first = true;
    qint32 previousSkill = 0;
    for (const TMainDBSkills& row : rows) {
        if (row.FieldNum != fieldNum)
            continue;
        if (first || row.Skill != previousSkill)
            blocks.append(SkillBlockPlan{row.Skill, {}});
        first = false;
        previousSkill = row.Skill;
    }
    // A block lists every row of its field and category, so two blocks of the same
    // category in one field show the same skills.
    for (SkillBlockPlan& block : blocks) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).FieldNum == fieldNum && rows.at(i).Skill == block.intCat)
                block.rows.append(i);
        }
    }
    return blocks;
}

} // namespace

QVector<FieldPanelPlan> groupSkills(const QVector<TMainDBSkills>& rows)
{
    QVector<FieldPanelPlan> panels;
    for (int i = 0; i < rows.size(); ++i) {
        if (i == 0 || rows.at(i).FieldNum != rows.at(i - 1).FieldNum)
            panels.append(FieldPanelPlan{rows.at(i).FieldNum, {}});
    }
    for (FieldPanelPlan& panel : panels)
        panel.blocks = blocksOfField(rows, panel.Num);
    return panels;
}
