#pragma once

#include "records.h"

#include <QVector>

// The rating view's structure, worked out from the skill rows alone.
// One category block of a field panel: the rows (indexes into the skill list) of one
// category of the panel's field, in row order.
struct SkillBlockPlan
{
    qint32 intCat = 0;
    QVector<int> rows;
};

// One field panel: a run of equal FieldNum values starts it; its blocks come from the
// runs of equal categories among all rows of that field.
struct FieldPanelPlan
{
    qint32 Num = 0;
    QVector<SkillBlockPlan> blocks;
};

QVector<FieldPanelPlan> groupSkills(const QVector<TMainDBSkills>& rows);
