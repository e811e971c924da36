#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

class QPainter;

// A paragraph laid out once into lines no wider than its width, drawn whole or line by line so
// that a long text can run on over pages. Line breaks in the text ("\n", "\r\n") start new
// lines; a word longer than the width is broken where it must be, so no line ever sticks out.
class TextBox
{
public:
    // A part of the text drawn in another font or colour.
    struct Span
    {
        int start = 0;
        int length = 0;
        QFont font;
        QColor colour;
    };

    TextBox() = default;
    TextBox(const QString& text, const QFont& font, qreal width, const QColor& colour,
            Qt::Alignment alignment = Qt::AlignLeft, const QList<Span>& spans = {});

    int lineCount() const;
    qreal lineTop(int line) const; // from the box's top
    qreal lineHeight(int line) const;
    qreal lineAscent(int line) const;
    qreal height() const;

    void draw(QPainter& painter, const QPointF& topLeft) const;
    void drawLine(QPainter& painter, int line, const QPointF& topLeft) const;

    // The text as laid out: line breaks as QChar::LineSeparator, control characters as spaces.
    static QString printable(const QString& text);

    // How a text is broken into lines. Words stay whole; but a run with no break opportunity
    // longer than LongestRun characters (a comment typed without spaces) would be laid out in
    // time that grows with the square of its length, so a text holding one is broken anywhere,
    // which takes time in proportion to its length.
    static constexpr int LongestRun = 500;
    static QTextOption::WrapMode wrapModeFor(const QString& text);
    QTextOption::WrapMode wrapMode() const;

private:
    std::shared_ptr<QTextLayout> m_layout; // shared: a laid-out box is never changed
    QColor m_colour;
    qreal m_height = 0;
};
