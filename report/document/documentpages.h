#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// The laid-out pages of a document, each a list of drawings in page units (1/600 inch, A4
// landscape), and the footer every page carries: the child's name, what the document is, and
// "стр. N из M". Laying out first and drawing afterwards is what lets every page know M.
class DocumentPages
{
public:
    using Painting = std::function<void(QPainter&)>;

    void addPage();
    void add(Painting painting); // onto the last page
    int pageCount() const;

    void setFooter(const QString& name, const QString& subject);
    void setTitle(const QString& title); // the PDF's own title

    // Draws the pages onto device, first setting it to A4 landscape without margins; where a
    // printer keeps margins the pages are scaled to fit its printable area. Throws
    // DocumentError when the device cannot be drawn on.
    void paint(QPagedPaintDevice* device) const;
    // The pages as a PDF file with its fonts embedded. Throws DocumentError.
    QByteArray pdf() const;

private:
    void paintFooter(QPainter& painter, int page) const;

    QList<QList<Painting>> m_pages;
    QString m_name;
    QString m_subject;
    QString m_title;
};
