#pragma once

#include <QString>
#include <QStringList>

// The three steps of the rating scale as the assessor reads them everywhere (the rating
// selectors, the guidance, the report sheet's legend, the documents), in rating order: the
// index is the rating stored.
namespace RatingNames {

inline QStringList all()
{
    return {QStringLiteral("Не используется"), QStringLiteral("На стадии становления"),
            QStringLiteral("Усвоено")};
}

// The name of rating 0, 1 or 2; empty for any other number.
inline QString of(int rating)
{
    const QStringList names = all();
    return rating >= 0 && rating < names.size() ? names.at(rating) : QString();
}

} // namespace RatingNames
