#pragma once

#include "questionnaire.h"

#include <QString>

inline const QString ContentDatabaseFileName = QStringLiteral("Talvenor.db");
inline const QString TemplateFileName = QStringLiteral("Template.dat");

// Writes the content database: Questions with rowid 1..N in source order, Skills with rowid
// 1..M in source order, each skill's Level taken from its field and its Key; the questionnaire's
// revision in QuestionnaireRevision, and in RevisionSkills every skill of each earlier revision
// given (Revision, Row, Key, QUID, FieldNum, Skill, Text), and in MergedKeys (Key, IntoKey)
// each merged retired key with the skill that takes its ratings. Any existing file at the path is
// replaced. Returns false and sets error when SQLite refuses.
bool writeContentDatabase(const Questionnaire& questionnaire, const QString& path, QString* error,
                          const QList<Questionnaire>& earlier = {});

// Writes the assessment template that belongs to the same questionnaire: an empty Profile,
// one Yes row per question (State 0), one User row per skill under the skill's rowid
// (Value NULL: not rated yet), and the 80 Fields rows in field order (FieldVal 0, empty comment); its header
// carries the program's application id and the questionnaire revision as its user version.
bool writeAssessmentTemplate(const Questionnaire& questionnaire, const QString& path, QString* error);

// Writes both files into the folder under their own names. Each is written under a temporary
// name first and renamed only when both are complete, so a failure leaves the earlier files
// (or none) and never half a file. The files are compacted and in rollback-journal mode,
// so a copy of one file is the whole database.
bool writeDataFiles(const Questionnaire& questionnaire, const QString& folder, QString* error,
                    const QList<Questionnaire>& earlier = {});
