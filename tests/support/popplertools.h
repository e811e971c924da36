#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads PDFs back with poppler's command-line tools (poppler-utils), as a reader who did not
// write them. Every function writes the PDF to a temporary file, runs the tool, and returns
// an empty result (with the tool's complaint in lastError()) when it fails.
namespace poppler {

QString lastError();

// The text as pdftotext extracts it, UTF-8, pages in order; first and last page 1-based,
// 0 for "to the end". In reading order, or with layout in the rows of the page, so that texts
// side by side come out on one line.
enum class Order { Reading, Layout };
QString text(const QByteArray& pdf, int firstPage = 1, int lastPage = 0, Order order = Order::Reading);

// Every word with its box in points (1/72 inch), origin at the page's top-left corner.
struct Word
{
    QString text;
    QRectF box;
    int page = 0; // 1-based
};
struct Words
{
    QList<QSizeF> pageSizes; // in points
    QList<Word> words;
};
Words words(const QByteArray& pdf);

int pageCount(const QByteArray& pdf);
// Page page (1-based) rendered by pdftoppm at dpi, in colour or, as a black-and-white printer
// would, in grey (pdftoppm -gray).
enum class Colours { Colour, Grey };
QImage page(const QByteArray& pdf, int page, int dpi, Colours colours = Colours::Colour);

// The size in points of each word's font, from its box as pdftotext -bbox gives it: the box
// spans the font's ascent and descent, so its height is the size times a factor of the face,
// found from a word of known size (calibrationWord, set in calibrationPoints).
QList<std::pair<Word, qreal>> fontSizes(const Words& words, int page, const QString& calibrationWord,
                                        qreal calibrationPoints);
// The lines of pdffonts and pdfimages -list after their two heading lines.
QStringList fonts(const QByteArray& pdf);
QStringList images(const QByteArray& pdf);

} // namespace poppler
