/*
 * Breaks a paragraph into lines once, in the constructor, and only reads the result afterwards.
 * The text is cleaned first, the wrap mode is chosen from the cleaned text, and the lines are then
 * stacked downwards from 0. Copies share one layout. A default-constructed box has none and counts
 * as zero lines of zero height.
 */
#include "textbox.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextOption>

QString TextBox::printable(const QString& text)
{
    QString result = text;
    // Must come first: taken singly, the two characters would become two separators and add an
    // empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : result) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QChar::LineSeparator;
        else if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return result;
}

QTextOption::WrapMode TextBox::wrapModeFor(const QString& text)
{
    if (text.size() <= LongestRun)
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    // Measures the distance between break opportunities: 600 letters and a space give 601, so the
    // text breaks anywhere, while two words of 400 letters keep word wrapping.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - previous > LongestRun)
            return QTextOption::WrapAnywhere;
        previous = at;
    }
    return text.size() - previous > LongestRun ? QTextOption::WrapAnywhere
                                               : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

QTextOption::WrapMode TextBox::wrapMode() const
{
    return m_layout ? m_layout->textOption().wrapMode() : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

TextBox::TextBox(const QString& text, const QFont& font, qreal width, const QColor& colour,
                 Qt::Alignment alignment, const QList<Span>& spans)
    : m_layout(std::make_shared<QTextLayout>(printable(text), font)), m_colour(colour)
{
    QTextOption option(alignment);
    option.setWrapMode(wrapModeFor(m_layout->text()));
    m_layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    // Span positions count in the cleaned text, where each "\r\n" has shrunk to one character.
    for (const Span& span : spans) {
        QTextLayout::FormatRange range;
        range.start = span.start;
        range.length = span.length;
        range.format.setFont(span.font);
        range.format.setForeground(span.colour);
        formats << range;
    }
    m_layout->setFormats(formats);
    m_layout->setCacheEnabled(true);

    m_layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLeadingIncluded(true);
        // Setting the width is what fills the line with text, so its height can be read only after
        // this.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_height = y;
}

int TextBox::lineCount() const
{
    return m_layout ? m_layout->lineCount() : 0;
}

// Needs a line from 0 to lineCount() - 1, as do the two methods below; a default-constructed box
// has no such line.
qreal TextBox::lineTop(int line) const
{
    return m_layout->lineAt(line).y();
}

qreal TextBox::lineHeight(int line) const
{
    return m_layout->lineAt(line).height();
}

qreal TextBox::lineAscent(int line) const
{
    return m_layout->lineAt(line).ascent();
}

qreal TextBox::height() const
{
    return m_height;
}

void TextBox::draw(QPainter& painter, const QPointF& topLeft) const
{
    for (int i = 0; i < lineCount(); ++i)
        drawLine(painter, i, topLeft);
}

void TextBox::drawLine(QPainter& painter, int line, const QPointF& topLeft) const
{
    painter.setPen(m_colour);
    m_layout->lineAt(line).draw(&painter, topLeft);
}
