/*
 * Places text and drawings down the page and starts a new page when the next piece does not fit.
 * m_y is the top of the free space: each piece is recorded with fixed coordinates as a painting
 * function, then m_y moves down. Rows and longer paragraphs may break between lines, while a block
 * stays whole. m_pageEmpty marks a page without content of its own.
 */
#include "documentflow.h"

#include "documentstyle.h"

#include <algorithm>

DocumentFlow::DocumentFlow(DocumentPages& pages) : m_pages(pages), m_area(DocumentStyle::contentArea())
{
    newPage();
}

qreal DocumentFlow::remaining() const
{
    return m_area.bottom() - m_y;
}

void DocumentFlow::newPage()
{
    m_pages.addPage();
    m_y = m_area.top();
    m_pageEmpty = true;
    if (m_runningHead.lineCount() == 0)
        return;
    // Copied, because the member may be replaced or cleared before the page is painted.
    const TextBox head = m_runningHead;
    const QPointF at(m_runningHeadLeft, m_y);
    m_pages.add([head, at](QPainter& painter) { head.draw(painter, at); });
    m_y += head.height() + 40; // the page still counts as empty: nothing of its own is on it
}

void DocumentFlow::setRunningHead(const TextBox& head, qreal left)
{
    m_runningHead = head;
    m_runningHeadLeft = left;
}

void DocumentFlow::clearRunningHead()
{
    m_runningHead = TextBox();
}

void DocumentFlow::keepTogether(qreal height)
{
    // An empty page is never left, even if the height exceeds it: another page would offer no more
    // room.
    if (!m_pageEmpty && height > remaining())
        newPage();
}

// Dropped at the top of a page and cut off at its bottom edge.
void DocumentFlow::addSpace(qreal height)
{
    if (m_pageEmpty)
        return;
    m_y = std::min(m_y + height, m_area.bottom());
}

void DocumentFlow::addBlock(qreal height, std::function<void(QPainter&, qreal)> paint)
{
    keepTogether(height);
    // Taken after keepTogether, which may have moved to a new page.
    const qreal top = m_y;
    m_pages.add([paint, top](QPainter& painter) { paint(painter, top); });
    m_y += height;
    m_pageEmpty = false;
}

void DocumentFlow::addText(const TextBox& box, qreal left)
{
    addRow({{box, left}});
}

void DocumentFlow::addParagraph(const TextBox& box, qreal left)
{
    const QList<Column> columns{{box, left}};
    const int lines = box.lineCount();
    // A split needs two lines on each side, so up to three lines stay together.
    if (lines <= 3) {
        keepTogether(box.height());
        addText(box, left);
        return;
    }
    for (int line = 0; line < lines; ++line) {
        const qreal height = rowLineHeight(columns, line);
        if (line == 0) {
            keepTogether(height + rowLineHeight(columns, 1)); // no first line alone at a foot
        } else if (line == lines - 2) {
            // The last line must not start a page alone: its forerunner goes over with it.
            keepTogether(height + rowLineHeight(columns, lines - 1));
        } else {
            keepTogether(height);
        }
        placeLine(columns, line, nullptr);
    }
}

// The greatest ascent and descent may come from different columns: 30 + 15 beside 40 + 10 needs
// 55.
qreal DocumentFlow::rowLineHeight(const QList<Column>& columns, int line)
{
    qreal ascent = 0, descent = 0;
    for (const Column& column : columns) {
        if (line >= column.box.lineCount())
            continue;
        ascent = std::max(ascent, column.box.lineAscent(line));
        descent = std::max(descent, column.box.lineHeight(line) - column.box.lineAscent(line));
    }
    return ascent + descent;
}

void DocumentFlow::placeLine(const QList<Column>& columns, int line,
                             const std::function<void(QPainter&, qreal)>& first)
{
    // The columns' lines share a baseline, whatever their fonts.
    qreal ascent = 0;
    for (const Column& column : columns)
        if (line < column.box.lineCount())
            ascent = std::max(ascent, column.box.lineAscent(line));
    const qreal top = m_y;
    for (const Column& column : columns) {
        if (line >= column.box.lineCount())
            continue;
        const TextBox box = column.box;
        // Drawn so that this line's baseline lands on the row's, wherever it lay in its box.
        const QPointF origin(column.left, top + ascent - box.lineAscent(line) - box.lineTop(line));
        m_pages.add([box, line, origin](QPainter& painter) { box.drawLine(painter, line, origin); });
    }
    if (first)
        m_pages.add([first, top](QPainter& painter) { first(painter, top); });
    m_y += rowLineHeight(columns, line);
    m_pageEmpty = false;
}

void DocumentFlow::addRow(const QList<Column>& columns, std::function<void(QPainter&, qreal)> first)
{
    int lines = 0;
    for (const Column& column : columns)
        lines = std::max(lines, column.box.lineCount());
    for (int line = 0; line < lines; ++line) {
        keepTogether(rowLineHeight(columns, line));
        placeLine(columns, line, line == 0 ? first : nullptr);
    }
}
