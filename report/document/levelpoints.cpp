/*
 * The maximum comes from the fixed field list and the points from the record, so a field the
 * record lacks still raises the maximum.
 */
#include "levelpoints.h"

std::array<LevelPoints, ReportLevelCount> levelPoints(const AssessmentRecord& record)
{
    std::array<LevelPoints, ReportLevelCount> levels{};
    for (int num = 1; num <= ReportFieldCount; ++num)
        levels[cellText(num).level - 1].maximum += 2;
    for (const FieldRecord& field : record.fields)
        if (field.num >= 1 && field.num <= ReportFieldCount)
            levels[cellText(field.num).level - 1].points += field.value;
    return levels;
}
