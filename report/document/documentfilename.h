#pragma once

#include "assessmentrecord.h"

#include <QString>

// The name proposed for a report document: "<Фамилия> <Имя> <дата оценки>.pdf", for example
// "Иванов Петр 20.06.2024.pdf". Empty parts are left out; the name is made safe by the file
// module (Files::proposedName).
QString reportFileName(const ProfileRecord& profile);

// The name proposed for the comparison of two assessments of one child, the child as the later
// one names it and both dates, earlier first:
// "Иванов Петр сравнение 12.01.2024 - 20.06.2024.pdf".
QString comparisonFileName(const AssessmentRecord& a, const AssessmentRecord& b);

// The name proposed for a document on assessments of one child from one date to another, named
// by child and with kind in small letters ("Иванов Петр история 12.01.2024 - 20.06.2024.pdf"); a
// name that cleans down to nothing is no name: "<kind> 12.01.2024 - 20.06.2024.pdf".
QString periodFileName(const QString& kind, const ProfileRecord& child, const QDate& from, const QDate& to);
