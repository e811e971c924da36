#pragma once

#include "assessmentrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads the assessment files of one history as plain values, in the order given, through one
// session: the questionnaire database is connected and checked once, not once per file. Each file
// is opened read-only and not a byte of it changes. A file that cannot be read is left out and
// its reason (a Russian sentence naming it) goes to failed; the others are still read.
QList<AssessmentRecord>
readAssessmentRecords(const QString& contentPath, const QStringList& files, const QString& shortDateFormat,
                      const std::function<void(const QString& file, const QString& reason)>& failed);
