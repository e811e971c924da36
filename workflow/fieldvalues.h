#pragma once

#include "reportfields.h"

#include <QVector>

// How ratings become field values and the report's painted states.
namespace FieldValues {

// A field's value: the highest of its skills' ratings, 0 when it has none (or none above 0).
int valueOf(const QVector<int>& ratings);

// The sum of the values; values from a file changed by other means may be as large as an
// integer holds, so the sum of 80 of them must not overflow.
qint64 pointsOf(const QVector<int>& values);

// The painted state of a value: 1 and 2 have a strip; any other value leaves its cell as the
// template draws it.
std::uint8_t stateOf(int value);

// The 80 cells in field order, the k-th painted from values[k]; cells beyond the values stay
// unpainted.
ReportFieldTable paintedCells(const QVector<int>& values);

} // namespace FieldValues
