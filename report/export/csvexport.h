#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The export as CSV for a spreadsheet program set up for Russian: UTF-8 with a byte order
// mark, ";" between columns, CR LF after each row, every text cell quoted and numbers bare
// (RFC 4180), so that a program splitting at commas or tabs as well reads the same columns.
// One row per skill with a rating row, repeating the profile and the field's value and comment;
// its question's answer («Да» or «Нет») in a column of its own, and its rating cell empty when
// the skill holds no rating (never rated, or its question not answered yes).
QByteArray assessmentsToCsv(const QList<AssessmentRecord>& records);

// One text cell as it stands in a row: always quoted, inner quotes doubled; line breaks inside
// become LF. Text that starts with =, +, -, @, a tab or a CR gets a leading apostrophe, so that
// no spreadsheet runs it as a formula; text that is a plain number is kept.
QString csvCell(const QString& text);
