#pragma once

#include "questionnaire.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Assessment files of the first published questionnaire, made from its real source, for the
// tests that open an older file; and the skills of any published revision.
namespace RevisionFiles {

// A revision-1 assessment at path: rated on rows (row → value), the questions of yesQuids
// answered yes, with a profile.
QString revisionOneFile(const QString& path, const QMap<int, int>& ratings, const QStringList& yesQuids = {});
// The question keys of revision 1 in their order.
QStringList revisionOneQuestions();
// The skills of the published revision in their order, read from its source.
QList<SourceSkill> publishedSkills(int revision);

} // namespace RevisionFiles
