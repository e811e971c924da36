/*
 * Checks a message in passes, from brackets to language to repetition, and returns a description
 * of the first problem found. The order matters: the later patterns look for simple bracket pairs,
 * which the first pass has established.
 */
#include "russiansentence.h"

#include <QRegularExpression>
#include <QStringList>

QString russianSentenceProblem(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("empty");
    // The depth only ever moves between 0 and 1; a second opening bracket or an early closing one
    // returns at once.
    int depth = 0;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('(')) {
            if (++depth > 1)
                return QStringLiteral("brackets inside brackets");
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return QStringLiteral("a closing bracket without its opening one");
        }
    }
    if (depth != 0)
        return QStringLiteral("a bracket left open");
    for (const char* doubled : {".).", ").)", "..", "))", "((", "(.", " )"}) {
        if (trimmed.contains(QLatin1String(doubled)) && !trimmed.contains(QStringLiteral("...")))
            return QStringLiteral("«%1» in the text").arg(QLatin1String(doubled));
    }
    // Outside names and brackets the sentence is Russian.
    static const QRegularExpression quotedOrBracketed(QStringLiteral("«[^»]*»|\\([^)]*\\)"));
    QString own = trimmed;
    own.remove(quotedOrBracketed);
    int cyrillic = 0;
    QString latin;
    // Letters of any script but Cyrillic are collected as Latin; digits and punctuation count for
    // neither side.
    for (const QChar c : own) {
        if (c.script() == QChar::Script_Cyrillic)
            ++cyrillic;
        else if (c.isLetter())
            latin += c;
    }
    if (own.trimmed().isEmpty() || own.trimmed().at(0).script() != QChar::Script_Cyrillic)
        return QStringLiteral("does not start with a Russian word");
    // Table and column names may stand in a sentence; a run of English words may not.
    static const QRegularExpression englishWords(QStringLiteral("\\b[A-Za-z]+ [a-z]+ [a-z]+\\b"));
    if (const auto match = englishWords.match(own); match.hasMatch())
        return QStringLiteral("English outside brackets: «%1»").arg(match.captured());
    // At least 12 Cyrillic letters, and three for each other letter: with 30 of them, 10 others
    // pass and 11 fail.
    if (cyrillic < 12 || latin.size() * 3 > cyrillic)
        return QStringLiteral("too little Russian");
    // The engine's words come once.
    static const QRegularExpression latinGroup(QStringLiteral("\\([^)]*[A-Za-z][^)]*\\)"));
    QStringList seen;
    // Searches the full text, since the brackets were removed from the other copy. Groups without
    // a Latin letter may repeat.
    for (auto it = latinGroup.globalMatch(trimmed); it.hasNext();) {
        const QString group = it.next().captured();
        if (seen.contains(group))
            return QStringLiteral("%1 twice").arg(group);
        seen << group;
    }
    return {};
}
