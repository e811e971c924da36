#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Assessment files of the first published questionnaire, made from its real source, for the
// tests that open an older file.
namespace RevisionFiles {

// A revision-1 assessment at path: rated on rows (row → value), the questions of yesQuids
// answered yes, with a profile.
QString revisionOneFile(const QString& path, const QMap<int, int>& ratings, const QStringList& yesQuids = {});
// The question keys of revision 1 in their order.
QStringList revisionOneQuestions();

} // namespace RevisionFiles
