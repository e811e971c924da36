#pragma once

#include "assessmentrecord.h"

#include <QString>

// The name proposed for a report document: "<Фамилия> <Имя> <дата оценки>.pdf", for example
// "Иванов Петр 20.06.2024.pdf". Empty parts are left out.
QString reportFileName(const ProfileRecord& profile);

// The name proposed for the comparison of two assessments of one child, the child as the later
// one names it and both dates, earlier first:
// "Иванов Петр сравнение 12.01.2024 - 20.06.2024.pdf".
QString comparisonFileName(const AssessmentRecord& a, const AssessmentRecord& b);

// name made safe as a file name on every common file system: the characters \ / : * ? " < > |
// and control characters become "_", spaces are simplified, leading dots go, a name Windows
// reserves for a device (CON, NUL, COM1...) gets "_" in front, and the name is shortened to
// 250 bytes in UTF-8 keeping its ending (the dates and ".pdf"). fallback stands in for an
// empty stem.
QString safeFileName(const QString& stem, const QString& ending, const QString& fallback);
