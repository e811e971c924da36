// The report document, read back with poppler's tools: its texts (names, dates, age, points of
// the whole and of each level, every comment whole), the colours of the chart's cells, the page
// count of long comments, vector drawing with embedded fonts, and nothing outside the pages.
#include "documentfixture.h"
#include "documentprobe.h"
#include "documentstyle.h"
#include "popplertools.h"
#include "reportdocument.h"
#include "reportfields.h"

#include <QBuffer>
#include <QDir>
#include <QMap>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(AssessmentRecord)

namespace {

constexpr int chartDpi = 200;

QString flat(const QString& text)
{
    return text.simplified();
}

QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

AssessmentRecord withNames()
{
    AssessmentRecord record = documentfixture::mixed();
    record.profile.childSurname = QStringLiteral("Петров-Водкин/Смирнов");
    record.profile.childName = QStringLiteral("\"Ёжик\" «Мила» O'Brien");
    record.profile.assessorSurname = QStringLiteral("Щукина\\Кузьмина");
    record.profile.assessorPatronymic.clear();
    record.profile.birthDate = QDate(2022, 12, 31);
    record.profile.assessmentDate = QDate(2024, 2, 29);
    // A word longer than a line is broken where it must be, not pushed off the page.
    record.fields[5].comment = QStringLiteral("Без пробелов:\n") + QString(3000, QChar(0x0436));
    return record;
}

AssessmentRecord withLongComment()
{
    AssessmentRecord record = documentfixture::mixed();
    record.fields[2].comment = documentfixture::longComment(20000);
    return record;
}

QByteArray pdfOf(const AssessmentRecord& record)
{
    return reportDocumentPdf(record);
}

// The text of all pages without what every page repeats (footer, the running head over a
// field that goes on from the page before), so that a comment split by a page break reads on.
QString bodyText(const QByteArray& pdf, const ProfileRecord& profile)
{
    const QString name = profile.childSurname + QLatin1Char(' ') + profile.childName;
    QStringList kept;
    for (const QString& page : poppler::text(pdf).split(QLatin1Char('\f')))
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed == name || trimmed.startsWith(QStringLiteral("Отчет об оценке от")) ||
                trimmed.startsWith(QStringLiteral("стр. ")) ||
                trimmed.endsWith(QStringLiteral("(продолжение)")))
                continue;
            kept << trimmed;
        }
    return flat(kept.join(QLatin1Char(' ')));
}

// Every comment line, as pdftotext gives it with the layout's line breaks flattened.
QStringList commentLines(const AssessmentRecord& record)
{
    QStringList lines;
    for (const FieldRecord& field : record.fields)
        for (const QString& line : field.comment.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
    return lines;
}

} // namespace

class TestReportDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headingAndComments_data();
    void headingAndComments();
    void levelPointsBesideTheirRows_data();
    void levelPointsBesideTheirRows();
    void cellColoursMatchValues_data();
    void cellColoursMatchValues();
    void fieldPagesListFieldsWithValueOrComment();
    void longCommentRunsOverPagesWhole();
    void nothingOutsideThePages_data();
    void nothingOutsideThePages();
    void vectorsAndEmbeddedFonts();
    void printedDocumentIsTheSame();
    void savedFileReplacesThePrevious();

private:
    void addRecordRows();
};

void TestReportDocument::initTestCase()
{
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo", "pdffonts", "pdfimages"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: install poppler-utils "
                                            "(scripts/install-deps.sh)")
                                 .arg(QString::fromLatin1(tool))));
}

void TestReportDocument::addRecordRows()
{
    QTest::addColumn<AssessmentRecord>("record");
    QTest::newRow("none rated") << documentfixture::noneRated();
    QTest::newRow("all mastered") << documentfixture::allMastered();
    QTest::newRow("mixed") << documentfixture::mixed();
    QTest::newRow("quotes, slashes, Cyrillic") << withNames();
    QTest::newRow("20000-character comment") << withLongComment();
}

void TestReportDocument::headingAndComments_data()
{
    addRecordRows();
}

void TestReportDocument::headingAndComments()
{
    QFETCH(AssessmentRecord, record);
    const QByteArray pdf = pdfOf(record);
    const QString text = bodyText(pdf, record.profile);
    QVERIFY2(!text.isEmpty(), qPrintable(poppler::lastError()));
    const ProfileRecord& p = record.profile;
    const QString page1 = flat(poppler::text(pdf, 1, 1));

    QVERIFY2(page1.contains(p.childSurname + QLatin1Char(' ') + p.childName), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("Дата рождения: ") +
                           p.birthDate.toString(QStringLiteral("dd.MM.yyyy"))));
    QVERIFY(page1.contains(QStringLiteral("Дата оценки: ") +
                           p.assessmentDate.toString(QStringLiteral("dd.MM.yyyy"))));
    const QString assessor =
        flat(QStringList{p.assessorSurname, p.assessorName, p.assessorPatronymic}.join(QLatin1Char(' ')));
    QVERIFY2(page1.contains(QStringLiteral("Специалист: ") + assessor), qPrintable(page1));
    // 31.12.2022 to 29.02.2024: the last day of February completes the month.
    const QString age = p.birthDate == QDate(2022, 12, 31) ? QStringLiteral("1 год 2 месяца")
                                                           : QStringLiteral("5 лет 3 месяца");
    QVERIFY2(page1.contains(QStringLiteral("Возраст на дату оценки: ") + age), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("%1 из 160").arg(record.points())));

    // Compared without spaces: where a line breaks, pdftotext puts a space or none.
    const QString compact = withoutSpaces(text);
    for (const QString& line : commentLines(record))
        QVERIFY2(compact.contains(withoutSpaces(line)),
                 qPrintable(QStringLiteral("missing: ") + line.left(200)));

    // The footer of every page names the child and counts the pages.
    const int pages = poppler::pageCount(pdf);
    for (int page = 1; page <= pages; ++page) {
        const QString pageText = flat(poppler::text(pdf, page, page));
        QVERIFY2(pageText.contains(QStringLiteral("стр. %1 из %2").arg(page).arg(pages)),
                 qPrintable(pageText.right(200)));
        QVERIFY(pageText.contains(p.childSurname + QLatin1Char(' ') + p.childName));
    }
}

void TestReportDocument::levelPointsBesideTheirRows_data()
{
    addRecordRows();
}

void TestReportDocument::levelPointsBesideTheirRows()
{
    QFETCH(AssessmentRecord, record);
    const QByteArray pdf = pdfOf(record);
    const poppler::Words words = poppler::words(pdf);
    ChartProbe chart;
    QString error;
    QVERIFY2(chart.find(words, poppler::page(pdf, 1, chartDpi), chartDpi, error), qPrintable(error));

    // "N из M" right of the chart, top to bottom: the seven levels in order.
    QList<std::pair<qreal, QString>> found;
    for (int i = 0; i + 2 < words.words.size(); ++i) {
        const poppler::Word& w = words.words[i];
        if (w.page == 1 && w.box.left() > chart.rightEdgeInPoints() &&
            w.box.top() > chart.topEdgeInPoints() && w.box.bottom() < chart.bottomEdgeInPoints() &&
            words.words[i + 1].text == QStringLiteral("из"))
            found << std::make_pair(w.box.top(), w.text + QStringLiteral(" из ") + words.words[i + 2].text);
    }
    std::sort(found.begin(), found.end());
    int expectedPoints[7] = {};
    const int maximums[7] = {6, 8, 16, 28, 34, 34, 34};
    for (const FieldRecord& field : record.fields)
        expectedPoints[cellText(field.num).level - 1] += field.value;
    QCOMPARE(found.size(), 7);
    for (int level = 0; level < 7; ++level)
        QCOMPARE(found[level].second,
                 QStringLiteral("%1 из %2").arg(expectedPoints[level]).arg(maximums[level]));
}

void TestReportDocument::cellColoursMatchValues_data()
{
    addRecordRows();
}

void TestReportDocument::cellColoursMatchValues()
{
    QFETCH(AssessmentRecord, record);
    const QByteArray pdf = pdfOf(record);
    ChartProbe chart;
    QString error;
    QVERIFY2(chart.find(poppler::words(pdf), poppler::page(pdf, 1, chartDpi), chartDpi, error),
             qPrintable(error));
    const QColor fills[] = {QColor(255, 255, 255), QColor(253, 226, 114), QColor(253, 168, 114)};
    // Cells of every level and both heights, wide and narrow, first and last.
    for (int num : {1, 2, 3, 4, 7, 8, 9, 20, 38, 41, 59, 75, 79, 80}) {
        const QColor found = chart.fillOf(num);
        const QColor expected = fills[record.fields[num - 1].value];
        QVERIFY2(closeColours(found, expected),
                 qPrintable(QStringLiteral("field %1 (%2 of level %3): %4, expected %5")
                                .arg(num)
                                .arg(cellText(num).code)
                                .arg(cellText(num).level)
                                .arg(found.name(), expected.name())));
    }
}

void TestReportDocument::fieldPagesListFieldsWithValueOrComment()
{
    // Only field 41 has a value or a comment; its level and skills follow page 1.
    AssessmentRecord record = documentfixture::noneRated();
    record.fields[40].comment = QStringLiteral("Первая строка\n\nТретья строка\nЧетвертая строка");
    QByteArray pdf = pdfOf(record);
    QCOMPARE(poppler::pageCount(pdf), 2);
    const QString page2 = poppler::text(pdf, 2, 2);
    const ReportCellText cell = cellText(41);
    QVERIFY2(page2.contains(QStringLiteral("Уровень %1.").arg(cell.level)), qPrintable(page2));
    QVERIFY(page2.contains(cell.code) && page2.contains(cell.caption));
    QCOMPARE(page2.count(QStringLiteral("Уровень ")), 1);
    QCOMPARE(page2.count(QStringLiteral("Не используется")), 4); // the value and three skills
    QVERIFY(page2.contains(QStringLiteral("Смотрит на взрослого, когда тот подходит")));
    // The comment keeps its lines, the empty one between them too: it lies two lines below.
    QVERIFY2(page2.contains(QStringLiteral("Первая строка\nТретья строка")), qPrintable(page2));
    QMap<QString, qreal> tops;
    for (const poppler::Word& word : poppler::words(pdf).words)
        if (word.page == 2)
            tops.insert(word.text, word.box.top());
    const qreal pitch = tops.value(QStringLiteral("Четвертая")) - tops.value(QStringLiteral("Третья"));
    const qreal gap = tops.value(QStringLiteral("Третья")) - tops.value(QStringLiteral("Первая"));
    QVERIFY2(pitch > 5 && std::abs(gap - 2 * pitch) < 0.2 * pitch,
             qPrintable(QStringLiteral("line pitch %1, gap %2").arg(pitch).arg(gap)));

    // A rating alone is enough to list a field; nothing listed leaves page 1 alone.
    record.fields[40].comment.clear();
    QCOMPARE(poppler::pageCount(pdfOf(record)), 1);
    record.fields[0].value = 1;
    record.fields[0].skills[0].rating = 1;
    pdf = pdfOf(record);
    QCOMPARE(poppler::pageCount(pdf), 2);
    const QString listed = poppler::text(pdf, 2, 2);
    QVERIFY(listed.contains(QStringLiteral("Уровень 1.")));
    QVERIFY(listed.contains(QStringLiteral("На стадии становления")));
    QVERIFY(!listed.contains(cell.caption));

    // All mastered: all 80 fields with their three skills each.
    const QString all = poppler::text(pdfOf(documentfixture::allMastered()), 2);
    QCOMPARE(all.count(QStringLiteral("Смотрит на взрослого, когда тот подходит")), 80);
    QCOMPARE(all.count(QStringLiteral("Усвоено")), 160);
}

void TestReportDocument::longCommentRunsOverPagesWhole()
{
    const int shortPages = poppler::pageCount(pdfOf(documentfixture::mixed()));
    const AssessmentRecord record = withLongComment();
    const QByteArray pdf = pdfOf(record);
    const int longPages = poppler::pageCount(pdf);
    QVERIFY2(longPages >= shortPages + 3,
             qPrintable(QStringLiteral("%1 pages, %2 without it").arg(longPages).arg(shortPages)));
    const QString text = bodyText(pdf, record.profile);
    const QString comment = record.fields[2].comment;
    int lines = 0;
    for (const QString& line : comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QVERIFY2(text.contains(flat(line)), qPrintable(QStringLiteral("missing: ") + line));
        ++lines;
    }
    QVERIFY(lines > 150);
    // A page that goes on with the comment says whose it is.
    const QString head =
        QStringLiteral("Уровень 1. Ненамеренное поведение · A3 Проявляет интерес к другим людям "
                       "(продолжение)");
    QVERIFY2(flat(poppler::text(pdf, 3, 3)).startsWith(head), qPrintable(poppler::text(pdf, 3, 3).left(200)));
    QVERIFY(!flat(poppler::text(pdf, 2, 2)).contains(QStringLiteral("(продолжение)")));
}

void TestReportDocument::nothingOutsideThePages_data()
{
    addRecordRows();
}

void TestReportDocument::nothingOutsideThePages()
{
    QFETCH(AssessmentRecord, record);
    const QByteArray pdf = pdfOf(record);
    const poppler::Words words = poppler::words(pdf);
    QVERIFY(!words.pageSizes.isEmpty());
    for (const QSizeF& size : words.pageSizes) {
        QVERIFY(std::abs(size.width() - 841.89) < 1 && std::abs(size.height() - 595.28) < 1);
    }
    // Every word lies inside the margins (10 mm), and the margins stay white.
    const qreal margin = 10 / 25.4 * 72;
    for (const poppler::Word& word : words.words) {
        const QRectF inside =
            QRectF(QPointF(0, 0), words.pageSizes[word.page - 1]).adjusted(margin, margin, -margin, -margin);
        QVERIFY2(inside.contains(word.box), qPrintable(QStringLiteral("«%1» on page %2 at %3, %4")
                                                           .arg(word.text)
                                                           .arg(word.page)
                                                           .arg(word.box.left())
                                                           .arg(word.box.top())));
    }
    const int dpi = 36;
    const int band = qRound(8 / 25.4 * dpi);
    for (int page = 1; page <= words.pageSizes.size(); ++page) {
        const QImage image = poppler::page(pdf, page, dpi);
        QVERIFY(!image.isNull());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool inBand =
                    x < band || y < band || x >= image.width() - band || y >= image.height() - band;
                if (inBand && qGray(image.pixel(x, y)) < 250)
                    QFAIL(qPrintable(QStringLiteral("page %1 has ink at (%2, %3), in its margin")
                                         .arg(page)
                                         .arg(x)
                                         .arg(y)));
            }
    }
}

void TestReportDocument::vectorsAndEmbeddedFonts()
{
    const QByteArray pdf = pdfOf(documentfixture::mixed());
    QCOMPARE(poppler::images(pdf), QStringList()); // no picture of the sheet behind the text
    const QStringList fonts = poppler::fonts(pdf);
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts) {
        QVERIFY2(font.startsWith(QStringLiteral("DejaVuSans")), qPrintable(font));
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("\\byes\\s+\\w+\\s+yes\\b"))),
                 qPrintable(font)); // embedded, with a Unicode map: the text can be searched
    }
}

void TestReportDocument::printedDocumentIsTheSame()
{
    // Printing draws onto a paged device; a PDF writer stands in for the printer.
    const AssessmentRecord record = withLongComment();
    QByteArray printed;
    {
        QBuffer buffer(&printed);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter printer(&buffer);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::Letter)); // the document sets its own page
        paintReportDocument(record, &printer);
    }
    const QByteArray saved = pdfOf(record);
    QCOMPARE(poppler::pageCount(printed), poppler::pageCount(saved));
    QCOMPARE(flat(poppler::text(printed)), flat(poppler::text(saved)));
}

void TestReportDocument::savedFileReplacesThePrevious()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Иванов Петр 20.06.2024.pdf"));
    auto saved = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    saveReportDocument(withLongComment(), path);
    QVERIFY(poppler::pageCount(saved()) > 1);
    saveReportDocument(documentfixture::noneRated(), path);
    QCOMPARE(poppler::pageCount(saved()), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
