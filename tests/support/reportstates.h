#pragma once

#include "reportfields.h"

#include <QString>

// The field states that the report tests and the benchmark paint: "all" alternates
// emerging and mastered over every field, "half" paints every other field, anything
// else paints none.
inline ReportFieldTable withStates(ReportFieldTable fields, const QString& states)
{
    for (int k = 0; k < ReportFieldCount; ++k) {
        std::uint8_t val = 0;
        if (states == QLatin1String("all"))
            val = std::uint8_t(1 + k % 2);
        else if (states == QLatin1String("half"))
            val = k % 2 ? 0 : std::uint8_t(1 + (k / 2) % 2);
        fields[std::size_t(k)].Val = val;
    }
    return fields;
}
