// The comparison document, read back with poppler's tools: which assessment is earlier comes
// from the dates, the heading's points and differences, the changed fields with their skills
// and both comments, and the chart's marks: solid outline and an up arrow for a gain, dashed
// outline and a down arrow for a loss, the earlier value's colour in the corner, and no mark
// on an unchanged cell.
#include "comparisondocument.h"
#include "documentfixture.h"
#include "documentprobe.h"
#include "popplertools.h"
#include "reportfields.h"

#include <QHash>
#include <QMap>
#include <QtTest>

namespace {

// The resolution the page is rendered at. ChartProbe is given the same number, since it relates
// positions in the document to pixels of that image.
constexpr int chartDpi = 200;
// Cell colours indexed by value, 0 to 2. The marks test looks up a cell's fill by the later value
// and its corner by the earlier one.
const QColor fills[] = {QColor(255, 255, 255), QColor(253, 226, 114), QColor(253, 168, 114)};

// Field number to its value in the later assessment.
using Changes = QMap<int, int>;

// The baseline of most cases. A field's earlier value can be worked out from its number: field 41
// has 41 % 3 = 2, field 75 has 0.
AssessmentRecord earlierRecord()
{
    AssessmentRecord record = documentfixture::mixed(); // value of field n is n % 3
    record.profile.assessmentDate = QDate(2024, 1, 12);
    record.file = QStringLiteral("/home/assessor/январь.tlv");
    return record;
}

// Starts as a copy of the earlier record, so the child and every field not named in changes stay
// equal. Keys are field numbers from 1 to 80, one more than the index into fields.
AssessmentRecord laterRecord(const Changes& changes, const QDate& date = QDate(2024, 6, 20))
{
    AssessmentRecord record = earlierRecord();
    record.profile.assessmentDate = date;
    record.file = QStringLiteral("/home/assessor/июнь.tlv");
    // Wipes the comments copied from the earlier record. A comment in the later record then
    // belongs to a changed field, and an earlier comment found in the document can only have come
    // from the earlier record.
    for (FieldRecord& field : record.fields)
        field.comment.clear();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        documentfixture::setValue(record.fields[it.key() - 1], it.value());
        record.fields[it.key() - 1].comment =
            QStringLiteral("Повторно: поле %1 теперь %2.").arg(it.key()).arg(it.value());
    }
    return record;
}

// Each of these fields starts at 0, its number being divisible by 3, so any value above 0 is a
// gain: +2, +1 and +2.
const Changes gains = {{3, 2}, {12, 1}, {75, 2}};
// Each of these starts at 2, as 2, 41 and 80 leave 2 when divided by 3: the changes are −2, −1 and
// −1. A new entry here or in gains must fit the earlier value, or it lands on the wrong side.
const Changes losses = {{2, 0}, {41, 1}, {80, 1}};
// The two maps share no field number, so the insert overwrites nothing and the result has six
// changes, three each way. The legend and heading counts rely on that.
Changes both()
{
    Changes all = gains;
    all.insert(losses);
    return all;
}

// Runs of spaces and line breaks become one space, so a phrase is found even where the page wraps
// it.
QString flat(const QString& text)
{
    return text.simplified();
}

// The printed name of a rating. It indexes the array unchecked, so the rating must be 0 to 2; an
// unrated -1 must not get here.
QString words(int rating)
{
    const char* names[] = {"Не используется", "На стадии становления", "Усвоено"};
    return QString::fromUtf8(names[rating]);
}

// Builds the text the document prints for a pair of totals: 0 and 2 give "0 → 2 (+2)", 2 and 1
// give "2 → 1 (−1)", equal ones "(±0)". The minus is the typographic sign, not a hyphen, hence the
// negated difference behind it.
QString change(int earlier, int later)
{
    const int d = later - earlier;
    const QString sign = d > 0   ? QStringLiteral("+%1").arg(d)
                         : d < 0 ? QStringLiteral("−%1").arg(-d)
                                 : QStringLiteral("±0");
    return QStringLiteral("%1 → %2 (%3)").arg(earlier).arg(later).arg(sign);
}

} // namespace

class TestComparisonDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heading_data();
    void heading();
    void argumentOrderDoesNotMatter();
    void changedFieldsWithSkillsAndComments();
    void skillChangeWithoutValueChangeIsListed();
    void noChangeIsOnePage();
    void differentChildrenAreSaidPlainly();
    void assessorPostIsPrinted();
    void sameDateIsSaid();
    void marks_data();
    void marks();
    void legendExplainsTheMarks();
    void chartFramesShowWhole_data();
    void chartFramesShowWhole();

private:
    // The data rows shared by heading and marks, so that text and drawing are checked against the
    // same sets of changes.
    static void addPairs();
};

// A failure here makes Qt Test skip the cases, so missing tools give one clear message instead of
// a failure in each.
void TestComparisonDocument::initTestCase()
{
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL("poppler-utils are missing (scripts/install-deps.sh)");
}

void TestComparisonDocument::addPairs()
{
    // The column type must be the one QFETCH names in the cases, here the Changes alias.
    QTest::addColumn<Changes>("changes");
    QTest::newRow("gains only") << gains;
    QTest::newRow("losses only") << losses;
    QTest::newRow("gains and losses") << both();
    // With an empty map the records differ in date and comments but in no value: each level must
    // then print a difference of ±0 and no cell may carry a mark.
    QTest::newRow("no change") << Changes();
}

void TestComparisonDocument::heading_data()
{
    addPairs();
}

void TestComparisonDocument::heading()
{
    QFETCH(Changes, changes);
    const AssessmentRecord earlier = earlierRecord();
    const AssessmentRecord later = laterRecord(changes);
    const QByteArray pdf = comparisonDocumentPdf(earlier, later);
    const QString page1 = flat(poppler::text(pdf, 1, 1));
    QVERIFY2(!page1.isEmpty(), qPrintable(poppler::lastError()));

    QVERIFY(page1.contains(QStringLiteral("Иванов Петр")));
    QVERIFY(page1.contains(QStringLiteral("Дата рождения: 12.03.2019")));
    const int first = int(page1.indexOf(QStringLiteral("Первая оценка: 12.01.2024")));
    const int second = int(page1.indexOf(QStringLiteral("Повторная оценка: 20.06.2024")));
    // indexOf returns -1 for missing text. With first at 0 or more, second > first fails for a
    // missing second heading as well as for a wrong order.
    QVERIFY2(first >= 0 && second > first, qPrintable(page1.left(600)));
    // Ages are whole months from the birth date 12.03.2019: to 12.01.2024 it is 4 years and 10
    // months, to 20.06.2024 it is 5 years and 3 months with the 8 days left over dropped.
    QVERIFY(page1.contains(QStringLiteral("Возраст: 4 года 10 месяцев")));
    QVERIFY(page1.contains(QStringLiteral("Возраст: 5 лет 3 месяца")));
    QVERIFY2(page1.contains(change(earlier.points(), later.points())), qPrintable(page1.left(600)));

    // Each level's points and difference, right of the chart, top to bottom.
    ChartProbe chart;
    QString error;
    const poppler::Words all = poppler::words(pdf);
    // The chart has to be located first: its edges decide which words below count as level totals.
    QVERIFY2(chart.find(all, poppler::page(pdf, 1, chartDpi), chartDpi, error), qPrintable(error));
    QList<std::pair<qreal, QString>> lines;
    for (const poppler::Word& word : all.words) {
        // Keeps only words on page 1 that start right of the chart and lie wholly within its
        // height, which leaves out the heading above and the text below.
        if (word.page != 1 || word.box.left() < chart.rightEdgeInPoints() ||
            word.box.top() < chart.topEdgeInPoints() || word.box.bottom() > chart.bottomEdgeInPoints())
            continue;
        // Words whose tops differ by less than 2 from the first word of a line belong to that
        // line: 100 and 101.5 go together, 102.5 starts another. Words are joined in the order
        // they were read.
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const auto& l) { return std::abs(l.first - word.box.top()) < 2; });
        if (line == lines.end())
            lines << std::make_pair(word.box.top(), word.text);
        else
            line->second += QLatin1Char(' ') + word.text;
    }
    // Pairs sort by their first member, the top of the line, which puts the levels in order down
    // the page.
    std::sort(lines.begin(), lines.end());
    // The expected totals are summed here from the records, one slot per level; levels count from
    // 1, hence the - 1.
    int before[7] = {}, after[7] = {};
    for (int num = 1; num <= 80; ++num) {
        before[cellText(num).level - 1] += earlier.fields[num - 1].value;
        after[cellText(num).level - 1] += later.fields[num - 1].value;
    }
    // Other text beside the chart has no arrow and is dropped. Comparing whole lists then also
    // catches a missing, extra or misplaced level.
    QStringList found, expected;
    for (const auto& line : lines)
        if (line.second.contains(QStringLiteral("→")))
            found << line.second;
    // Unchanged levels are expected too, so the list has seven entries in every data row.
    for (int level = 0; level < 7; ++level)
        expected << change(before[level], after[level]);
    QCOMPARE(found, expected);
}

void TestComparisonDocument::argumentOrderDoesNotMatter()
{
    const AssessmentRecord earlier = earlierRecord();
    const AssessmentRecord later = laterRecord(both());
    const QString forward = poppler::text(comparisonDocumentPdf(earlier, later));
    const QString backward = poppler::text(comparisonDocumentPdf(later, earlier));
    QVERIFY(!forward.isEmpty());
    // The dates differ, so they alone decide which record is the first assessment. The text of the
    // whole document is compared, not just the heading.
    QCOMPARE(backward, forward);
}

void TestComparisonDocument::changedFieldsWithSkillsAndComments()
{
    const AssessmentRecord earlier = earlierRecord();
    const AssessmentRecord later = laterRecord(both());
    // The later record is passed first, yet every expectation below still runs from earlier to
    // later.
    const QByteArray pdf = comparisonDocumentPdf(later, earlier);
    // Pages 1 and 2 are the chart and the guide to it; the changed fields start on page 3. Layout
    // order is asked for so that a skill and its ratings read as one line.
    const QString rest = flat(poppler::text(pdf, 3, 0, poppler::Order::Layout));
    QVERIFY2(rest.contains(QStringLiteral("Уровень")), qPrintable(poppler::lastError()));

    const Changes changes = both();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const int num = it.key();
        const int from = earlier.fields[num - 1].value, to = it.value();
        const ReportCellText cell = cellText(num);
        // The full heading of a changed field: code, caption and both ratings in words, such as
        // "Не используется → Усвоено" for field 3, which goes from 0 to 2.
        const QString heading =
            QStringLiteral("%1 %2 %3 → %4").arg(cell.code, cell.caption, words(from), words(to));
        QVERIFY2(rest.contains(heading), qPrintable(QStringLiteral("missing: ") + heading));
        QVERIFY(rest.contains(QStringLiteral("Уровень %1. ").arg(cell.level)));
        // The first skill is rated as the value, the second up to 1: the first always changed.
        QVERIFY(rest.contains(
            QStringLiteral("Смотрит на взрослого, когда тот подходит %1 → %2").arg(words(from), words(to))));
        QVERIFY(rest.contains(
            QStringLiteral("Комментарий повторной оценки (20.06.2024) Повторно: поле %1 теперь %2.")
                .arg(num)
                .arg(to)));
    }
    // The earlier comments of the changed fields 3 and 41 come with them.
    QVERIFY(rest.contains(QStringLiteral("Комментарий первой оценки (12.01.2024) Отказ выражает "
                                         "криком и отворачивается.")));
    QVERIFY(rest.contains(QStringLiteral("Просит внимания, трогая взрослого за руку.")));
    // An unchanged field is not listed: field 1 (A1) keeps its value and ratings.
    QVERIFY(!rest.contains(cellText(1).caption));
    // One skills section per changed field, six in all. With the headings checked one by one
    // above, this rules out a seventh field or one listed twice.
    QCOMPARE(rest.count(QStringLiteral("Изменились оценки навыков")), int(changes.size()));
}

void TestComparisonDocument::skillChangeWithoutValueChangeIsListed()
{
    const AssessmentRecord earlier = earlierRecord();
    AssessmentRecord later = laterRecord({});
    // Indexes start at 0: this is the third skill of field 2. The document must list a field for a
    // changed skill even when its value is the same.
    later.fields[1].skills[2].rating = 2; // field 2 was 2 already: its value stays
    const QByteArray pdf = comparisonDocumentPdf(earlier, later);
    // The chart, the guide and a single page of changes. Were the skill change ignored, there
    // would be two pages, as in noChangeIsOnePage.
    QCOMPARE(poppler::pageCount(pdf), 3);
    const QString rest = flat(poppler::text(pdf, 3, 0, poppler::Order::Layout));
    QVERIFY2(rest.contains(QStringLiteral("Усвоено (без изменений)")), qPrintable(rest));
    QVERIFY(rest.contains(QStringLiteral("Повторяет действие, если взрослый ждет ответа "
                                         "Не используется → Усвоено")));
    // Page 1 speaks of values only, so it still says that none changed although a skill did.
    QVERIFY(flat(poppler::text(pdf, 1, 1)).contains(QStringLiteral("Значения полей не изменились")));
}

void TestComparisonDocument::noChangeIsOnePage()
{
    // The chart and the page on how to read it, nothing after them.
    const QByteArray pdf = comparisonDocumentPdf(earlierRecord(), laterRecord({}));
    // Comments alone do not make a change: the later record has lost the earlier ones and still
    // nothing is listed.
    QCOMPARE(poppler::pageCount(pdf), 2);
    const QString text = flat(poppler::text(pdf));
    QVERIFY(text.contains(QStringLiteral("Изменений нет")));
    QVERIFY(text.contains(QStringLiteral("стр. 1 из 2")));
    const QString guide = flat(poppler::text(pdf, 2, 2));
    QVERIFY(guide.startsWith(QStringLiteral("Как читать этот документ")));
    QVERIFY(guide.contains(QStringLiteral("сплошная рамка и стрелка вверх — рост")));
}

void TestComparisonDocument::differentChildrenAreSaidPlainly()
{
    // Made anyway, as the assessor chose: page 1 names both children with their birth dates.
    const AssessmentRecord earlier = earlierRecord();
    // The fields are those of an ordinary comparison; only surname, first name and birth date are
    // swapped for another child's.
    AssessmentRecord later = laterRecord(gains);
    later.profile.childSurname = QStringLiteral("Сидорова");
    later.profile.childName = QStringLiteral("Анна");
    later.profile.birthDate = QDate(2018, 2, 1);
    // Both argument orders must name the children in the same order, as the dates decide who comes
    // first here too.
    for (const QByteArray& pdf :
         {comparisonDocumentPdf(earlier, later), comparisonDocumentPdf(later, earlier)}) {
        const QString page1 = flat(poppler::text(pdf, 1, 1));
        QVERIFY2(page1.contains(QStringLiteral("Внимание: оценки относятся к разным детям. Первая оценка — "
                                               "Иванов Петр (дата рождения 12.03.2019), повторная — "
                                               "Сидорова Анна (дата рождения 01.02.2018).")),
                 qPrintable(page1.left(900)));
        QVERIFY(page1.contains(QStringLiteral("Иванов Петр и Сидорова Анна")));
        QVERIFY(page1.contains(QStringLiteral("Дата рождения: 12.03.2019 и 01.02.2018")));
    }
    // One child, told apart only by the spelling the names allow: nothing is said.
    AssessmentRecord same = laterRecord(gains);
    // The surname differs in case and outer spaces only, and the birth date is equal, so the two
    // records count as one child and the warning must stay away.
    same.profile.childSurname = QStringLiteral("  иванов ");
    QVERIFY(!flat(poppler::text(comparisonDocumentPdf(earlier, same), 1, 1))
                 .contains(QStringLiteral("разным детям")));
}

void TestComparisonDocument::assessorPostIsPrinted()
{
    // The optional third argument carries the organisation and the post. The signature stays a
    // blank line even when both are given.
    const QString page1 =
        flat(poppler::text(comparisonDocumentPdf(earlierRecord(), laterRecord(gains),
                                                 {QStringLiteral("Центр «Речь»"), QStringLiteral("логопед")}),
                           1, 1));
    QVERIFY2(page1.contains(QStringLiteral("Организация: Центр «Речь»")), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("Должность: логопед")));
    QVERIFY(page1.contains(QStringLiteral("Подпись: ____")));
    // Without that argument both places are printed as underscores, to be filled in by hand.
    const QString blank =
        flat(poppler::text(comparisonDocumentPdf(earlierRecord(), laterRecord(gains)), 1, 1));
    QVERIFY(blank.contains(QStringLiteral("Организация: ____________________")));
    QVERIFY(blank.contains(QStringLiteral("Должность: ____________________")));
}

void TestComparisonDocument::sameDateIsSaid()
{
    const AssessmentRecord earlier = earlierRecord();
    // Gives the later record the earlier one's date, which leaves the document nothing to order
    // the two by.
    const AssessmentRecord later = laterRecord(gains, earlier.profile.assessmentDate);
    // On the same day the order given decides: the first argument is the first assessment.
    const QString text = flat(poppler::text(comparisonDocumentPdf(earlier, later), 1, 1));
    QVERIFY2(text.contains(QStringLiteral("Обе оценки проведены в один день.")), qPrintable(text));
    QVERIFY(text.contains(change(earlier.points(), later.points())));
    // Swapping the arguments now swaps the totals, unlike in argumentOrderDoesNotMatter, where the
    // dates differ.
    const QString swapped = flat(poppler::text(comparisonDocumentPdf(later, earlier), 1, 1));
    QVERIFY(swapped.contains(change(later.points(), earlier.points())));
}

void TestComparisonDocument::marks_data()
{
    addPairs();
}

void TestComparisonDocument::marks()
{
    QFETCH(Changes, changes);
    const AssessmentRecord earlier = earlierRecord();
    const AssessmentRecord later = laterRecord(changes);
    const QByteArray pdf = comparisonDocumentPdf(earlier, later);
    ChartProbe chart;
    QString error;
    QVERIFY2(chart.find(poppler::words(pdf), poppler::page(pdf, 1, chartDpi), chartDpi, error),
             qPrintable(error));
    // Puts the cells in order of field number, so that cells[num - 1] is field num, as in the
    // records. Without it the positions sampled would belong to other fields.
    const ReportFieldTable cells = arrangeInFieldOrder(levelOrderCells());
    // Changed cells, and unchanged ones among and beside them.
    for (int num : {1, 2, 3, 4, 11, 12, 13, 40, 41, 42, 74, 75, 76, 79, 80}) {
        const TReportField& c = cells[num - 1];
        const int from = earlier.fields[num - 1].value, to = later.fields[num - 1].value;
        const QString where = QStringLiteral("field %1 (%2, level %3), %4 → %5")
                                  .arg(num)
                                  .arg(cellText(num).code)
                                  .arg(cellText(num).level)
                                  .arg(from)
                                  .arg(to);
        // The cell itself shows the later value. For field 3 in the gains row that is fills[2],
        // while its corner has to show fills[0].
        QVERIFY2(closeColours(chart.fillOf(num), fills[to]), qPrintable(where));
        // The outline in the gap left of the cell; the arrow's top and bottom rows.
        const double outline =
            chart.darkShare(QPointF(c.Left - 17, c.Top + 40), QPointF(c.Left - 17, c.Bottom - 40));
        // Two rows across the arrow, 36 units apart. An arrowhead is narrow at its tip and wide at
        // its base, so comparing the dark shares of the rows tells which way it points.
        const double arrowTop =
            chart.darkShare(QPointF(c.Left + 12, c.Top + 20), QPointF(c.Left + 64, c.Top + 20));
        const double arrowBottom =
            chart.darkShare(QPointF(c.Left + 12, c.Top + 56), QPointF(c.Left + 64, c.Top + 56));
        const QString found = QStringLiteral("%1: outline %2, arrow rows %3 and %4")
                                  .arg(where)
                                  .arg(outline)
                                  .arg(arrowTop)
                                  .arg(arrowBottom);
        // An unchanged cell must have neither outline nor arrow. The limits are just above zero
        // because rendering can leave a few dark pixels.
        if (from == to) {
            // No arrow: at most the hatch of an emerging cell crosses those rows.
            const double hatch = to == 1 ? 0.4 : 0.05;
            QVERIFY2(outline < 0.05 && arrowTop < hatch && arrowBottom < hatch, qPrintable(found));
            continue;
        }
        // The corner square's most common colour: its ground, between the hatch lines.
        const QPointF corner(c.Right - 10 - 28, c.Top + 10 + 28);
        // Counts pixels by colour. An average would mix the hatch lines into the ground colour;
        // the most frequent colour is not affected by them.
        QHash<QRgb, int> counts;
        const QPoint from1 = chart.pixelOf(corner - QPointF(16, 16)),
                     to1 = chart.pixelOf(corner + QPointF(16, 16));
        for (int y = from1.y(); y <= to1.y(); ++y)
            for (int x = from1.x(); x <= to1.x(); ++x)
                ++counts[chart.image().pixel(x, y)];
        // Zero is only a start value. Pixels of an opaque image have a nonzero alpha, so 0 is not
        // among the keys and the first entry replaces it; after that a higher count wins.
        QRgb common = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (!counts.contains(common) || it.value() > counts.value(common))
                common = it.key();
        const QColor cornerColour(common);
        // The corner keeps the colour of the earlier value, so both values can be read from one
        // cell.
        QVERIFY2(closeColours(cornerColour, fills[from]),
                 qPrintable(where + QStringLiteral(": corner ") + cornerColour.name()));
        // A solid line is dark almost throughout, a dashed one only in part. The range for dashes
        // ends below the limit for solid, so neither outline can pass for the other. The factor of
        // 2 between the arrow rows leaves room for blurred edges.
        if (to > from) {
            QVERIFY2(outline > 0.9, qPrintable(found));              // solid
            QVERIFY2(arrowBottom > 2 * arrowTop, qPrintable(found)); // pointing up
        } else {
            QVERIFY2(outline > 0.3 && outline < 0.8, qPrintable(found)); // dashed
            QVERIFY2(arrowTop > 2 * arrowBottom, qPrintable(found));     // pointing down
        }
    }
}

void TestComparisonDocument::legendExplainsTheMarks()
{
    // Uses both gains and losses, as the last label expects exact counts: fields 3, 12 and 75
    // rise, fields 2, 41 and 80 fall.
    const QString text =
        flat(poppler::text(comparisonDocumentPdf(earlierRecord(), laterRecord(both())), 1, 1));
    for (const char* label :
         {"Не используется", "На стадии становления", "Усвоено", "Рост; в углу — цвет первой оценки",
          "Снижение; в углу — цвет первой оценки", "Цвет клетки — значение повторной оценки.",
          "Значение изменилось у 6 полей: рост — 3, снижение — 3."})
        QVERIFY2(text.contains(QString::fromUtf8(label)), label);
}

void TestComparisonDocument::chartFramesShowWhole_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("oneChild");
    // One child and, with the longer heading that says so, two: the chart is scaled to what is
    // left of the page.
    for (const int dpi : {80, 103, 200}) {
        // Thin frame lines fall on different pixels at each resolution and scale, so a side can
        // vanish in one rendering and show in another. Three resolutions and two headings make six
        // rows.
        QTest::addRow("%d dpi, one child", dpi) << dpi << true;
        QTest::addRow("%d dpi, two children", dpi) << dpi << false;
    }
}

void TestComparisonDocument::chartFramesShowWhole()
{
    // Unrated both times: no fill and no mark beside a frame line, so every frame shows whole.
    QFETCH(int, dpi);
    QFETCH(bool, oneChild);
    AssessmentRecord earlier = documentfixture::noneRated();
    earlier.profile.assessmentDate = QDate(2024, 1, 12);
    AssessmentRecord later = documentfixture::noneRated();
    // Another surname, name and birth date bring in the two-children heading, which takes more
    // room above the chart.
    if (!oneChild) {
        later.profile.childSurname = QStringLiteral("Сидорова");
        later.profile.childName = QStringLiteral("Анна");
        later.profile.birthDate = QDate(2018, 2, 1);
    }
    const QByteArray pdf = comparisonDocumentPdf(earlier, later);
    const poppler::Words words = poppler::words(pdf);
    int page = 1; // where the chart is: the longer heading can leave it too little room on page 1
    // The code A1 stands in the chart's cell of field 1, so the first page with that word is taken
    // as the chart's page.
    for (const poppler::Word& word : words.words)
        if (word.text == QLatin1String("A1")) {
            page = word.page;
            break;
        }
    ChartProbe chart;
    QString error;
    // The page found above is passed both to the rendering and to the probe; the words cover the
    // whole document, so the probe has to know which page the image shows.
    QVERIFY2(chart.find(words, poppler::page(pdf, page, dpi, poppler::Colours::Grey), dpi, error, page),
             qPrintable(error));
    // Names each frame side not found in the image. An empty list passes, and otherwise the joined
    // names become the failure message.
    const QStringList missing = chart.missingFrameSides();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestComparisonDocument)
#include "tst_comparisondocument.moc"
