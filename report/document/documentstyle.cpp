#include "documentstyle.h"

#include "documenterror.h"
#include "ratingnames.h"

#include <QPainter>

#include <memory>
#include <mutex>

namespace {

QFont dejaVu(const char* style, double points)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleName(QString::fromLatin1(style));
    font.setPixelSize(qRound(points * 600.0 / 72.0));
    // Laid out with the outlines' own metrics, which are also what the PDF and a printer use.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// The sheet's type for the documents' chart: sized in sheet pixels so that, printed at the
// smallest scale the chart is given, the smallest text is still 7.2 pt on paper. The captions
// are not printed in the cells (the key names them), so the codes take their room.
ReportFonts chartFonts(ReportFonts fonts)
{
    auto sized = [](QFont font, double pagePoints) {
        font.setPixelSize(qRound(pagePoints / DocumentStyle::MinimumChartScale * 600.0 / 72.0));
        return font;
    };
    fonts.cellCode = sized(fonts.cellCode, 8.5);
    fonts.levelWord = sized(fonts.levelWord, 7.2);
    fonts.levelNumber = sized(fonts.levelNumber, 13);
    fonts.groupName = sized(fonts.levelLabel, 7.2); // condensed bold: «Отказ» has a narrow box
    fonts.legendLabel = sized(fonts.legendLabel, 7.5);
    return fonts;
}

} // namespace

QRectF DocumentStyle::contentArea()
{
    return QRectF(QPointF(MarginLeft, MarginTop), QPointF(PageWidth - MarginRight, ContentBottom));
}

DocumentStyle::DocumentStyle(const ReportFonts& fonts)
    : kicker(dejaVu("Bold", 9)), title(dejaVu("Bold", 20)), points(dejaVu("Bold", 20)),
      body(dejaVu("Book", 10)), bodyBold(dejaVu("Bold", 10)), small(dejaVu("Book", 8.5)),
      levelPoints(dejaVu("Bold", 11)), levelHeading(dejaVu("Bold", 14)), fieldHeading(dejaVu("Bold", 11)),
      footer(dejaVu("Book", 8)), artwork(chartFonts(fonts), ReportArtwork::CellStyle::CodeAndHatch)
{
}

const DocumentStyle& documentStyle()
{
    // Made on first use, once the application (and so the font database) exists; a failure is
    // not kept, so a later call after the fonts were installed can succeed. The command line
    // draws several documents at once: the first of them makes it, the others wait.
    static std::mutex making;
    const std::lock_guard<std::mutex> lock(making);
    static std::unique_ptr<DocumentStyle> style;
    if (style)
        return *style;
    ReportFonts fonts;
    QString error;
    if (!ReportFonts::load(fonts, error))
        throw DocumentError(error + QStringLiteral(". Установите шрифты и повторите."));
    auto made = std::make_unique<DocumentStyle>(fonts);
    QStringList problems;
    if (!made->artwork.layOut(problems))
        throw DocumentError(QStringLiteral("Тексты диаграммы не помещаются в свои клетки: %1.")
                                .arg(problems.join(QStringLiteral("; "))));
    style = std::move(made);
    return *style;
}

QColor valueFill(int value)
{
    switch (value) {
    case 1:
        return emergingFill;
    case 2:
        return masteredFill;
    default:
        return QColor();
    }
}

void drawValueSwatch(QPainter& painter, const QRectF& box, int value)
{
    const QColor fill = valueFill(value);
    painter.fillRect(box, fill.isValid() ? fill : QColor(Qt::white));
    if (value == 1)
        ReportArtwork::drawEmergingHatch(painter, box);
    const qreal line = 5;
    const QColor ink(Qt::black);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), line), ink);
    painter.fillRect(QRectF(box.left(), box.bottom() - line, box.width(), line), ink);
    painter.fillRect(QRectF(box.left(), box.top(), line, box.height()), ink);
    painter.fillRect(QRectF(box.right() - line, box.top(), line, box.height()), ink);
}

QString ratingWords(int rating)
{
    const QString name = RatingNames::of(rating);
    return name.isEmpty() ? QStringLiteral("недопустимая оценка %1").arg(rating) : name;
}

QString documentDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("дата не указана");
}
