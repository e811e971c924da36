#pragma once

#include <QList>
#include <QString>

// Places inside a word of the report's texts where a line may be broken: after a hyphen that the
// word already has, and at the syllable breaks of Russian typesetting for the words that may need
// one. Positions count characters of word from its start; a break at p splits word into left(p) and
// mid(p).
QList<int> wordBreaks(const QString& word);
