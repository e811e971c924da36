#include "contentproblem.h"

#include <QMetaEnum>

QString formatProblem(const QString& sourceName, const ContentProblem& problem)
{
    if (problem.line > 0)
        return QStringLiteral("%1:%2: %3").arg(sourceName).arg(problem.line).arg(problem.message);
    return QStringLiteral("%1: %2").arg(sourceName, problem.message);
}

QString problemKindName(ContentProblem::Kind kind)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<ContentProblem::Kind>().valueToKey(static_cast<int>(kind)));
}
