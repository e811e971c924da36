/*
 * Replaces each file pattern by its matches in one pass, so the results keep the order of the
 * arguments.
 */
#include "wildcards.h"

#include <QDir>
#include <QFileInfo>

QStringList expandFileWildcards(const QStringList& arguments)
{
    QStringList expanded;
    for (const QString& argument : arguments) {
        const QString name = QFileInfo(argument).fileName();
        const bool pattern = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
        if (argument.startsWith(QLatin1Char('-')) || !pattern) {
            expanded.append(argument);
            continue;
        }
        // The folder part is kept as written, so the lines name the files the way the user did.
        const qsizetype nameStart = argument.size() - name.size();
        const QString folder = argument.left(nameStart);
        const QStringList matches =
            QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList({name}, QDir::Files, QDir::Name);
        // An empty result keeps the pattern itself.
        if (matches.isEmpty()) {
            expanded.append(argument);
            continue;
        }
        for (const QString& match : matches)
            expanded.append(folder + match);
    }
    return expanded;
}
