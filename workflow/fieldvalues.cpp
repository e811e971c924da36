/*
 * Reduces ratings to a field's value by taking the maximum, and narrows values to the states 0 to
 * 2 that the cells carry.
 */
#include "fieldvalues.h"

namespace FieldValues {

int valueOf(const QVector<int>& ratings)
{
    int value = 0;
    for (int rating : ratings) {
        if (rating > value)
            value = rating;
    }
    return value;
}

qint64 pointsOf(const QVector<int>& values)
{
    qint64 points = 0;
    for (int value : values)
        points += value;
    return points;
}

std::uint8_t stateOf(int value)
{
    // The range is tested before the cast because a bare cast would wrap: 258 would become 2.
    return value >= 0 && value <= 2 ? std::uint8_t(value) : std::uint8_t(0);
}

ReportFieldTable paintedCells(const QVector<int>& values)
{
    ReportFieldTable cells = arrangeInFieldOrder(levelOrderCells());
    for (int i = 0; i < values.size() && i < ReportFieldCount; ++i)
        cells[std::size_t(i)].Val = stateOf(values.at(i));
    return cells;
}

} // namespace FieldValues
