/*
 * Turns a content problem into text for the build's messages and for test output.
 */
#include "contentproblem.h"

#include <QMetaEnum>

QString formatProblem(const QString& sourceName, const ContentProblem& problem)
{
    const QString name = problem.file.isEmpty() ? sourceName : problem.file;
    if (problem.line > 0)
        return QStringLiteral("%1:%2: %3").arg(name).arg(problem.line).arg(problem.message);
    return QStringLiteral("%1: %2").arg(name, problem.message);
}

QString problemKindName(ContentProblem::Kind kind)
{
    // valueToKey() gives null for a number without an enumerator, which becomes an empty string
    // here.
    return QString::fromLatin1(
        QMetaEnum::fromType<ContentProblem::Kind>().valueToKey(static_cast<int>(kind)));
}
