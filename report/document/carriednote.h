#pragma once

#include <QDate>
#include <QString>

// What the report document (and the line above the rating view) says of ratings a new
// assessment took over from the one before and the assessor has not checked since:
// "12 оценок навыков перенесены из оценки от 05.03.2024 и при этой оценке не проверены." Empty
// when none remain, so that a finished assessment says nothing of it.
QString carriedRatingsNote(int count, const QDate& from);
