// The report document, read back with poppler's tools: its texts (names, dates, age, points of
// the whole and of each level, every comment whole), the colours of the chart's cells and their
// difference in grey, type large enough to read on page 1, the reading guide, the assessor's
// post, page breaks that leave no comment line alone, the page count of long comments, vector
// drawing with embedded fonts, and nothing outside the pages.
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
Q_DECLARE_METATYPE(AssessorPost)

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

QByteArray pdfOf(const AssessmentRecord& record, const AssessorPost& post = {})
{
    return reportDocumentPdf(record, post);
}

// Comments whose every line names itself, "Абзац 7, строка 3 из 9", each printed as one line.
QString numberedComment(int paragraph, int lines)
{
    QStringList text;
    for (int line = 1; line <= lines; ++line)
        text << QStringLiteral("Абзац %1, строка %2 из %3").arg(paragraph).arg(line).arg(lines);
    return text.join(QLatin1Char('\n'));
}

// Per paragraph, how many of its lines each page holds.
QMap<int, QMap<int, int>> commentLinesPerPage(const QByteArray& pdf)
{
    static const QRegularExpression line(QStringLiteral("Абзац (\\d+), строка (\\d+) из (\\d+)"));
    QMap<int, QMap<int, int>> pages;
    const QStringList texts = poppler::text(pdf).split(QLatin1Char('\f'));
    for (int page = 0; page < texts.size(); ++page)
        for (auto match = line.globalMatch(texts[page]); match.hasNext();)
            ++pages[match.next().captured(1).toInt()][page + 1];
    return pages;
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
    void valuesToldApartInGrey();
    void chartFramesShowWhole_data();
    void chartFramesShowWhole();
    void typeOnPageOneIsReadable_data();
    void typeOnPageOneIsReadable();
    void readingGuideFollowsTheChart();
    void assessorPostOrBlankLines_data();
    void assessorPostOrBlankLines();
    void commentNeverLeavesALoneLine();
    void shortFieldStaysOnOnePage();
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

void TestReportDocument::valuesToldApartInGrey()
{
    // As a black-and-white printer prints it: white, hatched and grey cells, never two alike.
    const AssessmentRecord record = documentfixture::mixed();
    const QByteArray pdf = pdfOf(record);
    ChartProbe chart;
    QString error;
    QVERIFY2(chart.find(poppler::words(pdf), poppler::page(pdf, 1, chartDpi, poppler::Colours::Grey),
                        chartDpi, error),
             qPrintable(error));
    auto valueSeen = [](const ChartProbe::Pattern& pattern) {
        const int grey = qGray(pattern.ground.rgb());
        if (pattern.hatchShare > 0.1)
            return 1;
        if (grey > 245)
            return 0;
        return grey < 225 && grey > 120 ? 2 : -1;
    };
    int seen[3] = {};
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const ChartProbe::Pattern pattern = chart.patternOf(num);
        const int value = record.fields[num - 1].value;
        QVERIFY2(valueSeen(pattern) == value,
                 qPrintable(QStringLiteral("field %1 (%2 of level %3), value %4: ground %5, hatch %6")
                                .arg(num)
                                .arg(cellText(num).code)
                                .arg(cellText(num).level)
                                .arg(value)
                                .arg(qGray(pattern.ground.rgb()))
                                .arg(pattern.hatchShare)));
        ++seen[value];
    }
    QVERIFY(seen[0] > 0 && seen[1] > 0 && seen[2] > 0);
}

void TestReportDocument::chartFramesShowWhole_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<AssessorPost>("post");
    // On screen at a page's width (the README's pictures are 103 dpi) and as the tests read it.
    for (const int dpi : {80, 103, 200}) {
        QTest::addRow("%d dpi", dpi) << dpi << AssessorPost{};
        QTest::addRow("%d dpi, post given", dpi)
            << dpi << AssessorPost{QStringLiteral("Центр «Речь»"), QStringLiteral("учитель-логопед")};
    }
}

void TestReportDocument::chartFramesShowWhole()
{
    // Every frame of the chart shows on all four sides, those on the edges of the chart beside
    // the level points too, whatever the resolution the page is looked at.
    QFETCH(int, dpi);
    QFETCH(AssessorPost, post);
    const QByteArray pdf = pdfOf(documentfixture::noneRated(), post);
    ChartProbe chart;
    QString error;
    QVERIFY2(chart.find(poppler::words(pdf), poppler::page(pdf, 1, dpi, poppler::Colours::Grey), dpi, error),
             qPrintable(error));
    const QStringList missing = chart.missingFrameSides();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
}

void TestReportDocument::typeOnPageOneIsReadable_data()
{
    addRecordRows();
}

void TestReportDocument::typeOnPageOneIsReadable()
{
    // Every text of page 1, the cells' codes and the level names included, at 7 pt or more; the
    // scale of pdftotext's boxes comes from a word of the 10-point body.
    QFETCH(AssessmentRecord, record);
    const QByteArray pdf = pdfOf(record);
    const poppler::Words words = poppler::words(pdf);
    const auto sizes = poppler::fontSizes(words, 1, QStringLiteral("рождения:"), 10);
    QVERIFY2(sizes.size() > 100, qPrintable(poppler::lastError()));
    bool codeSeen = false;
    for (const auto& [word, size] : sizes) {
        QVERIFY2(size >= 6.95,
                 qPrintable(QStringLiteral("«%1» at %2 pt").arg(word.text).arg(size, 0, 'f', 2)));
        codeSeen = codeSeen || word.text == QLatin1String("C17");
    }
    QVERIFY(codeSeen);
}

void TestReportDocument::readingGuideFollowsTheChart()
{
    const QByteArray pdf = pdfOf(documentfixture::mixed());
    QVERIFY(flat(poppler::text(pdf, 1, 1))
                .contains(QStringLiteral("Как читать диаграмму и названия клеток — на стр. 2.")));
    const QString guide = flat(poppler::text(pdf, 2, 2));
    for (const QString& said :
         {QStringLiteral("Как читать этот документ"), QStringLiteral("не оценка интеллекта и не диагноз"),
          QStringLiteral("семь уровней"), QStringLiteral("«На стадии становления» (со штриховкой)"),
          QStringLiteral("наибольшая сумма — 160"), QStringLiteral("лучшую из оценок своих навыков")})
        QVERIFY2(guide.contains(said), qPrintable(said));
    // The key, right of the text (from 506 pt), names every cell: each code once, its caption beside it.
    const poppler::Words words = poppler::words(pdf);
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const ReportCellText cell = cellText(num);
        int found = 0;
        for (const poppler::Word& word : words.words) {
            if (word.page != 2 || word.text != cell.code || word.box.left() < 480)
                continue;
            ++found;
            // The caption's first word: the nearest word right of the code on its line.
            const poppler::Word* beside = nullptr;
            for (const poppler::Word& other : words.words)
                if (other.page == 2 && std::abs(other.box.top() - word.box.top()) < 2 &&
                    other.box.left() > word.box.right() && (!beside || other.box.left() < beside->box.left()))
                    beside = &other;
            QVERIFY(beside);
            QCOMPARE(beside->text, cell.caption.section(QLatin1Char(' '), 0, 0));
        }
        QVERIFY2(found == 1, qPrintable(QStringLiteral("%1 found %2 times").arg(cell.code).arg(found)));
    }
    // A heading long enough to push the chart onto a page of its own points one page further.
    AssessmentRecord crowded = documentfixture::mixed();
    crowded.profile.childName = QString(40, QChar(u'ж')).append(QLatin1Char(' ')).repeated(12);
    const QByteArray crowdedPdf = pdfOf(crowded);
    QVERIFY(flat(poppler::text(crowdedPdf, 2, 2)).contains(QStringLiteral("— на стр. 3.")));
    QVERIFY(flat(poppler::text(crowdedPdf, 3, 3)).startsWith(QStringLiteral("Как читать этот документ")));
}

void TestReportDocument::assessorPostOrBlankLines_data()
{
    QTest::addColumn<AssessorPost>("post");
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("position");
    const QString blank = QStringLiteral("____________________");
    QTest::newRow("both") << AssessorPost{QStringLiteral("ГБОУ «Школа № 12»"),
                                          QStringLiteral("учитель-логопед")}
                          << QStringLiteral("Организация: ГБОУ «Школа № 12»")
                          << QStringLiteral("Должность: учитель-логопед");
    QTest::newRow("none") << AssessorPost{} << QStringLiteral("Организация: ") + blank
                          << QStringLiteral("Должность: ") + blank;
    QTest::newRow("spaces only") << AssessorPost{QStringLiteral("  "), QStringLiteral("\t")}
                                 << QStringLiteral("Организация: ") + blank
                                 << QStringLiteral("Должность: ") + blank;
    QTest::newRow("position only") << AssessorPost{QString(), QStringLiteral("дефектолог")}
                                   << QStringLiteral("Организация: ") + blank
                                   << QStringLiteral("Должность: дефектолог");
}

void TestReportDocument::assessorPostOrBlankLines()
{
    QFETCH(AssessorPost, post);
    QFETCH(QString, organisation);
    QFETCH(QString, position);
    const QString page1 = flat(poppler::text(pdfOf(documentfixture::mixed(), post), 1, 1));
    QVERIFY2(page1.contains(organisation), qPrintable(page1));
    QVERIFY2(page1.contains(position), qPrintable(page1));
    // Signed and dated by hand, whatever is set.
    QVERIFY(page1.contains(QStringLiteral("Подпись: ______________")));
    QVERIFY(page1.contains(QStringLiteral("Дата: ______________")));
}

void TestReportDocument::commentNeverLeavesALoneLine()
{
    // Paragraphs of 1 to 40 lines in field after field, so that the page breaks fall at every
    // place in them: a paragraph split over pages keeps two lines or more on each side.
    AssessmentRecord record = documentfixture::noneRated();
    QMap<int, int> lengths;
    for (int paragraph = 1; paragraph <= 40; ++paragraph) {
        const int length = paragraph % 2 ? paragraph : 41 - paragraph;
        record.fields[paragraph - 1].comment = numberedComment(paragraph, length);
        lengths.insert(paragraph, length);
    }
    const QMap<int, QMap<int, int>> pages = commentLinesPerPage(pdfOf(record));
    int split = 0;
    for (auto paragraph = pages.cbegin(); paragraph != pages.cend(); ++paragraph) {
        int total = 0;
        for (const int lines : paragraph.value())
            total += lines;
        QCOMPARE(total, lengths.value(paragraph.key()));
        if (paragraph.value().size() < 2)
            continue;
        ++split;
        for (auto page = paragraph.value().cbegin(); page != paragraph.value().cend(); ++page)
            QVERIFY2(page.value() >= 2, qPrintable(QStringLiteral("paragraph %1 (%2 lines): %3 on page %4")
                                                       .arg(paragraph.key())
                                                       .arg(total)
                                                       .arg(page.value())
                                                       .arg(page.key())));
    }
    QVERIFY2(split >= 5, qPrintable(QStringLiteral("%1 paragraphs split").arg(split)));
}

void TestReportDocument::shortFieldStaysOnOnePage()
{
    // Every field with its three skills and a comment of four lines: none is split, so each
    // field's code and its comment's last line are on one page.
    AssessmentRecord record = documentfixture::allMastered();
    for (int num = 1; num <= ReportFieldCount; ++num)
        record.fields[num - 1].comment = numberedComment(num, 4);
    const QByteArray pdf = pdfOf(record);
    const QMap<int, QMap<int, int>> pages = commentLinesPerPage(pdf);
    QCOMPARE(pages.size(), ReportFieldCount);
    for (auto paragraph = pages.cbegin(); paragraph != pages.cend(); ++paragraph)
        QVERIFY2(paragraph.value().size() == 1,
                 qPrintable(QStringLiteral("field %1 split").arg(paragraph.key())));
}

void TestReportDocument::fieldPagesListFieldsWithValueOrComment()
{
    // Only field 41 has a value or a comment; its level and skills follow page 1.
    AssessmentRecord record = documentfixture::noneRated();
    record.fields[40].comment = QStringLiteral("Первая строка\n\nТретья строка\nЧетвертая строка");
    QByteArray pdf = pdfOf(record);
    QCOMPARE(poppler::pageCount(pdf), 3); // the chart, how to read it, the field
    const QString page2 = poppler::text(pdf, 3, 3);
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
        if (word.page == 3)
            tops.insert(word.text, word.box.top());
    const qreal pitch = tops.value(QStringLiteral("Четвертая")) - tops.value(QStringLiteral("Третья"));
    const qreal gap = tops.value(QStringLiteral("Третья")) - tops.value(QStringLiteral("Первая"));
    QVERIFY2(pitch > 5 && std::abs(gap - 2 * pitch) < 0.2 * pitch,
             qPrintable(QStringLiteral("line pitch %1, gap %2").arg(pitch).arg(gap)));

    // A rating alone is enough to list a field; nothing listed leaves the chart and its guide.
    record.fields[40].comment.clear();
    QCOMPARE(poppler::pageCount(pdfOf(record)), 2);
    record.fields[0].value = 1;
    record.fields[0].skills[0].rating = 1;
    pdf = pdfOf(record);
    QCOMPARE(poppler::pageCount(pdf), 3);
    const QString listed = poppler::text(pdf, 3, 3);
    QVERIFY(listed.contains(QStringLiteral("Уровень 1.")));
    QVERIFY(listed.contains(QStringLiteral("На стадии становления")));
    QVERIFY(!listed.contains(cell.caption));

    // All mastered: all 80 fields with their three skills each.
    const QString all = poppler::text(pdfOf(documentfixture::allMastered()), 3);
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
    QVERIFY2(flat(poppler::text(pdf, 4, 4)).startsWith(head), qPrintable(poppler::text(pdf, 4, 4).left(200)));
    QVERIFY(!flat(poppler::text(pdf, 3, 3)).contains(QStringLiteral("(продолжение)")));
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
    QCOMPARE(poppler::pageCount(saved()), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
