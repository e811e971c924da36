#pragma once

#include "assessmentrecord.h"

#include <QString>

// Reads the assessment file at path as plain values (the profile, the 80 field values computed
// from its ratings, the comments and rated skills), against the questionnaire database at
// contentPath. The file is opened read-only in a session of its own and not a byte of it
// changes; the session is closed again before this returns. Throws StoreError with the reason
// when the file cannot be read (not found, not an assessment file, a write cut off, a fault).
AssessmentRecord readAssessmentRecord(const QString& contentPath, const QString& path,
                                      const QString& shortDateFormat);
