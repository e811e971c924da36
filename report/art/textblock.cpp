#include "textblock.h"

#include "hyphenation.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

int letterCount(const QString& text)
{
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter() ? 1 : 0;
    return letters;
}

// A piece of a word between two of its breaks; a line may end after any piece.
struct Piece
{
    QString text;
    bool endsWord;
    bool shortWord; // the piece is a whole word of one or two letters ("на", "(с", "и")
};

QList<Piece> piecesOf(const QString& text)
{
    QList<Piece> pieces;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int start = 0;
        for (int at : wordBreaks(word)) {
            pieces.append({word.mid(start, at - start), false, false});
            start = at;
        }
        pieces.append({word.mid(start), true, start == 0 && letterCount(word) <= 2});
    }
    return pieces;
}

// The text of a line made of pieces [from, to): words apart, a hyphen where a word is split.
QString lineText(const QList<Piece>& pieces, int from, int to)
{
    QString line;
    for (int i = from; i < to; ++i) {
        line += pieces[i].text;
        if (pieces[i].endsWord && i + 1 < to)
            line += QLatin1Char(' ');
    }
    if (!pieces[to - 1].endsWord && !line.endsWith(QLatin1Char('-')))
        line += QLatin1Char('-');
    return line;
}

// What a line costs the look of the text block. Every line costs most, so the fewest lines win;
// a short word left at a line's end costs more than a line; then split words, short word
// endings starting a line, and uneven lines.
double lineCost(const QList<Piece>& pieces, int from, int to, double slack, int width)
{
    double cost = 1000;
    if (!pieces[to - 1].endsWord)
        cost += 500;
    const bool startsInsideWord = from > 0 && !pieces[from - 1].endsWord;
    if (startsInsideWord && letterCount(pieces[from].text) < 3)
        cost += 300;
    if (startsInsideWord && to == from + 1 && letterCount(pieces[from].text) < 4)
        cost += 700;
    if (pieces[to - 1].shortWord && to < pieces.size())
        cost += 3000;
    const double ragged = slack / width;
    return cost + 200 * ragged * ragged;
}

int lineSpacing(const QFont& font)
{
    return qRound(QFontMetricsF(font).lineSpacing());
}

int capHeight(const QFont& font)
{
    return qRound(QFontMetricsF(font).capHeight());
}

} // namespace

bool wrapText(const QString& text, const QFont& font, int width, QStringList& lines)
{
    // Chooses the cheapest way to break the text among all the ways that fit: few lines, few
    // split words, no lone word ending, no short word left at the end of a line.
    const QFontMetricsF metrics(font);
    const QList<Piece> pieces = piecesOf(text);
    const int count = int(pieces.size());
    const double unreachable = std::numeric_limits<double>::infinity();
    QList<double> best(count + 1, unreachable);
    QList<int> lineStart(count + 1, -1);
    best[0] = 0;
    for (int to = 1; to <= count; ++to) {
        for (int from = to - 1; from >= 0; --from) {
            if (best[from] == unreachable)
                continue;
            const double advance = metrics.horizontalAdvance(lineText(pieces, from, to));
            if (advance > width)
                break; // longer lines ending here do not fit either
            const double cost = best[from] + lineCost(pieces, from, to, width - advance, width);
            if (cost < best[to]) {
                best[to] = cost;
                lineStart[to] = from;
            }
        }
    }
    lines.clear();
    if (count == 0)
        return true;
    if (best[count] == unreachable)
        return false;
    for (int to = count; to > 0; to = lineStart[to])
        lines.prepend(lineText(pieces, lineStart[to], to));
    return true;
}

int stackHeight(const TextStack& stack)
{
    int height = 0;
    bool first = true;
    for (const TextBlock& block : stack) {
        if (block.lines.isEmpty())
            continue;
        height += (first ? 0 : block.gapBefore) + capHeight(block.font) +
                  lineSpacing(block.font) * int(block.lines.size() - 1);
        first = false;
    }
    return height;
}

namespace {

template <typename LineStart>
void drawLines(QPainter& painter, const TextStack& stack, int top, LineStart lineStart)
{
    int baseline = top;
    bool first = true;
    for (const TextBlock& block : stack) {
        if (block.lines.isEmpty())
            continue;
        painter.setFont(block.font);
        const QFontMetricsF metrics(block.font);
        baseline += (first ? 0 : block.gapBefore) + capHeight(block.font);
        for (int i = 0; i < block.lines.size(); ++i) {
            if (i > 0)
                baseline += lineSpacing(block.font);
            const QString& line = block.lines[i];
            painter.drawText(QPointF(lineStart(metrics.horizontalAdvance(line)), baseline), line);
        }
        first = false;
    }
}

} // namespace

void drawStack(QPainter& painter, const TextStack& stack, qreal centreX, int top)
{
    // Whole-pixel starts keep a cell's text identical wherever the cell is drawn.
    drawLines(painter, stack, top, [centreX](qreal advance) { return std::floor(centreX - advance / 2); });
}

void drawStackLeft(QPainter& painter, const TextStack& stack, int left, int top)
{
    drawLines(painter, stack, top, [left](qreal) { return qreal(left); });
}
