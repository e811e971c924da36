#pragma once

#include "assessmentrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads the assessment files of one history as plain values, in the order given, a session per
// core (the questionnaire database connected and checked once per session, not once per file);
// call it from one thread at a time. Each file is opened read-only and not a byte of it changes.
// A file that cannot be read is left out and its reason (a Russian sentence naming it) goes to
// failed, in the order given, once every file was tried.
QList<AssessmentRecord>
readAssessmentRecords(const QString& contentPath, const QStringList& files, const QString& shortDateFormat,
                      const std::function<void(const QString& file, const QString& reason)>& failed);
