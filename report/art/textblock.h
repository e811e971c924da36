#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

class QPainter;

// Breaks text into lines no wider than width pixels. Words stay whole where they can; a word
// wider than a whole line is split at its breaks (see wordBreaks) with a hyphen, and a word of
// one or two letters moves down with the word after it. Returns false when a piece still does
// not fit, so that the artwork never prints a clipped word.
bool wrapText(const QString& text, const QFont& font, int width, QStringList& lines);

// Lines in one font, centred one under the other. gapBefore is the distance from the baseline
// of the block above to the cap line of this block's first line.
struct TextBlock
{
    QFont font;
    QStringList lines;
    int gapBefore = 0;
};
using TextStack = QList<TextBlock>;

// Height of a stack from the cap line of its first line to the baseline of its last line,
// the part of the text the eye measures when it judges the text centred.
int stackHeight(const TextStack& stack);

// Draws the stack, each line centred on centreX, the first cap line at row top.
void drawStack(QPainter& painter, const TextStack& stack, qreal centreX, int top);

// Draws the stack with every line starting at column left, the first cap line at row top.
void drawStackLeft(QPainter& painter, const TextStack& stack, int left, int top);
