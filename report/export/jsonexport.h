#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QList>

// The export as JSON: an array with one object per assessment, for scripts. Every key is
// always present; a date the file does not hold is null, and so is the rating of a skill that
// holds none (never rated, or its question not answered yes: "answeredYes" tells which).
QByteArray assessmentsToJson(const QList<AssessmentRecord>& records);
