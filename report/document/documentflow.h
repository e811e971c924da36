#pragma once

#include "documentpages.h"
#include "textbox.h"

#include <QRectF>

#include <functional>

// Places content top to bottom in the content area of the pages; what does not fit on a page
// goes on the next. Text runs on line by line, so a long comment fills the pages it needs and
// nothing is cut off.
class DocumentFlow
{
public:
    // Starts the first page of pages.
    explicit DocumentFlow(DocumentPages& pages);

    qreal top() const { return m_y; }
    qreal remaining() const;
    QRectF area() const { return m_area; }
    int pageCount() const { return m_pages.pageCount(); }

    void newPage();
    // A line printed at the top of every page the flow starts from now on, so that a field
    // whose text runs on over pages says whose it is; an empty text stops it.
    void setRunningHead(const TextBox& head, qreal left);
    void clearRunningHead();
    // Starts a new page unless height fits below the current position or the page is empty,
    // so that a heading never stands alone at the foot of a page.
    void keepTogether(qreal height);
    // Space between blocks; not carried to the top of a new page.
    void addSpace(qreal height);
    // A drawing of fixed height, given the top edge it was placed at.
    void addBlock(qreal height, std::function<void(QPainter&, qreal top)> paint);
    // A paragraph starting at column left.
    void addText(const TextBox& box, qreal left);
    // The same for running text that may go on over pages: one of its lines never stands alone
    // at a page's foot or head. Three lines or fewer stay together; a longer paragraph breaks
    // with at least two lines on either side.
    void addParagraph(const TextBox& box, qreal left);
    // Boxes side by side whose lines go down together, such as a skill and its rating; first
    // draws with the first line (a swatch beside a heading), given that line's top.
    struct Column
    {
        TextBox box;
        qreal left = 0;
    };
    void addRow(const QList<Column>& columns, std::function<void(QPainter&, qreal top)> first = nullptr);

private:
    // One line of the columns at the current position, on this page.
    void placeLine(const QList<Column>& columns, int line,
                   const std::function<void(QPainter&, qreal)>& first);
    static qreal rowLineHeight(const QList<Column>& columns, int line);

    DocumentPages& m_pages;
    QRectF m_area;
    qreal m_y = 0;
    bool m_pageEmpty = true;
    TextBox m_runningHead;
    qreal m_runningHeadLeft = 0;
};
