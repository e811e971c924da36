#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The export as CSV for a spreadsheet program set up for Russian: UTF-8 with a byte order
// mark, ";" between columns, CR LF after each row, RFC 4180 quoting. One row per rated skill,
// repeating the profile and the field's value and comment.
QByteArray assessmentsToCsv(const QList<AssessmentRecord>& records);

// One cell as it stands in a row: quoted (inner quotes doubled) when it holds ";", a quote or
// a line break; line breaks inside become LF. Text that starts with =, +, -, @, a tab or a CR
// gets a leading apostrophe, so that no spreadsheet runs it as a formula; numbers are kept.
QString csvCell(const QString& text);
