#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QList>

// The export as JSON: an array with one object per assessment, for scripts. Every key is
// always present; a date the file does not hold is null.
QByteArray assessmentsToJson(const QList<AssessmentRecord>& records);
