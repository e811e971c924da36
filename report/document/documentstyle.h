#pragma once

#include "reportartwork.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QRectF>

// The look shared by the report documents: page geometry, type and colours, and the artwork
// of the sheet whose chart they show. Lengths are page units of 1/600 inch, the unit of the
// sheet itself, so the chart needs no other scale than the one that fits it on the page.
struct DocumentStyle
{
    static constexpr int PageWidth = 7016, PageHeight = 4961; // A4 landscape
    static constexpr int MarginLeft = 354, MarginRight = 354; // 15 mm
    static constexpr int MarginTop = 307;                     // 13 mm
    static constexpr int FooterTop = PageHeight - 400;        // the footer's rule
    static constexpr int ContentBottom = FooterTop - 90;
    static QRectF contentArea();
    // The chart is printed at no less than this part of the sheet's size, which is what its
    // type is sized for: every text of it at least 7 pt on paper.
    static constexpr qreal MinimumChartScale = 0.7;

    QFont kicker; // the kind of document above the name
    QFont title;  // the child's name
    QFont points; // the count of points in the heading
    QFont body;
    QFont bodyBold;
    QFont small;       // labels, notes
    QFont levelPoints; // the points beside each level of the chart
    QFont levelHeading;
    QFont fieldHeading;
    QFont footer;

    QColor ink{0, 0, 0};
    QColor muted{96, 96, 96};
    QColor rule{150, 150, 150};

    ReportArtwork artwork; // the chart: codes in the cells, emerging cells hatched

    explicit DocumentStyle(const ReportFonts& fonts);
};

// The style, made once: loads the DejaVu fonts and lays out the sheet's texts. Throws
// DocumentError when the fonts are missing or a text does not fit.
const DocumentStyle& documentStyle();

// The fill of a cell of the given value: white (invalid, the ground shows) for 0 and for a
// value outside 0..2, the emerging and mastered colours for 1 and 2.
QColor valueFill(int value);

// The colour of a value as the documents print it: a white cell, a hatched one for emerging,
// a filled one for mastered, in a 5-unit frame.
void drawValueSwatch(QPainter& painter, const QRectF& box, int value);

// A rating or a field value in words: "Не используется", "На стадии становления", "Усвоено".
QString ratingWords(int rating);

// "20.06.2024"; "дата не указана" for a missing date.
QString documentDate(const QDate& date);
