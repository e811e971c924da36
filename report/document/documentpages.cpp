/*
 * Stores drawing functions page by page and plays them back later onto a paged device. Footers
 * show the page total, which is known only once layout has ended, so add() draws nothing itself;
 * paint() then walks the stored pages, runs their drawings in the order they were added and puts
 * the footer on each page. pdf() sends the same paint() into a memory buffer. A stored function
 * must own what it draws with, or refer to something that lives until painting.
 */
#include "documentpages.h"

#include "documenterror.h"
#include "documentstyle.h"
#include "textbox.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

void DocumentPages::addPage()
{
    m_pages.append(QList<Painting>());
}

void DocumentPages::add(Painting painting)
{
    // A drawing added before any addPage() opens the first page itself, because last() must not be
    // called on an empty list.
    if (m_pages.isEmpty())
        addPage();
    m_pages.last().append(std::move(painting));
}

int DocumentPages::pageCount() const
{
    return int(m_pages.size());
}

void DocumentPages::setFooter(const QString& name, const QString& subject)
{
    m_name = name;
    m_subject = subject;
}

void DocumentPages::setTitle(const QString& title)
{
    m_title = title;
}

void DocumentPages::paintFooter(QPainter& painter, int page) const
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = DocumentStyle::contentArea();
    painter.fillRect(QRectF(area.left(), DocumentStyle::FooterTop, area.width(), 3), style.rule);

    // The page number keeps its place on the right; name and subject share what is left.
    const qreal top = DocumentStyle::FooterTop + 60;
    const TextBox number(QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pageCount()), style.footer, 1000,
                         style.muted, Qt::AlignRight);
    // The content area is 6308 units wide, which gives 2554 to each text: the name spans 354 to
    // 2908, the subject 3008 to 5562 and the number 5662 to 6662, so 100 units stay free between
    // neighbours.
    const qreal textWidth = (area.width() - 1000 - 200) / 2;
    // The footer stays on one line in the margin: a name too long for it ends in "…" here,
    // while the heading of page 1 prints it whole.
    const QFontMetricsF metrics(style.footer);
    const TextBox name(metrics.elidedText(m_name, Qt::ElideRight, textWidth), style.footer, textWidth,
                       style.muted);
    const TextBox subject(metrics.elidedText(m_subject, Qt::ElideRight, textWidth), style.footer, textWidth,
                          style.muted, Qt::AlignRight);
    name.draw(painter, QPointF(area.left(), top));
    subject.draw(painter, QPointF(area.left() + textWidth + 100, top));
    number.draw(painter, QPointF(area.right() - 1000, top));
}

void DocumentPages::paint(QPagedPaintDevice* device) const
{
    // Set before begin(), which opens the first page, and before the device's width and height are
    // read for the scale.
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(device))
        throw DocumentError(QStringLiteral("Не удалось начать вывод документа: устройство вывода "
                                           "не готово. Проверьте принтер или файл и повторите."));
    // The smaller of the two ratios fits the page in both directions and keeps its proportions.
    const qreal scale = std::min(device->width() / qreal(DocumentStyle::PageWidth),
                                 device->height() / qreal(DocumentStyle::PageHeight));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (int page = 0; page < pageCount(); ++page) {
        // begin() has already opened page 1, so a new page is asked for from the second one on.
        if (page > 0 && !device->newPage()) {
            painter.end();
            throw DocumentError(QStringLiteral("Не удалось начать страницу %1 документа. "
                                               "Проверьте принтер или место на диске и повторите.")
                                    .arg(page + 1));
        }
        painter.save();
        painter.scale(scale, scale);
        for (const Painting& painting : m_pages[page]) {
            // A pen, brush or transform left behind by one drawing must not reach the next one or
            // the footer.
            painter.save();
            painting(painter);
            painter.restore();
        }
        paintFooter(painter, page);
        painter.restore();
    }
    if (!painter.end())
        throw DocumentError(QStringLiteral("Не удалось завершить вывод документа. Проверьте "
                                           "принтер или место на диске и повторите."));
}

QByteArray DocumentPages::pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The resolution has to be set before paint(), which derives its scale from the writer's
        // size in pixels. The inner block ends the writer before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setResolution(600); // one device pixel per page unit
        writer.setCreator(QStringLiteral("Talvenor"));
        writer.setTitle(m_title);
        paint(&writer);
    }
    return buffer.data();
}
