/*
 * Turns a series of assessments into one PDF that shows how points and field values changed over
 * time. The records are checked pair by pair, sorted by date, and laid out through a DocumentFlow
 * as a first page with a chart of totals, a table with a chart per level, and rows of coloured
 * cells per field. layOut() sorts before anything else, and the helpers below it rely on that
 * order: the first record is the earliest, the last the latest, and neighbours are successive
 * assessments. The drawings are stored and run afterwards, so they keep their own copies of the
 * records.
 */
#include "historydocument.h"

#include "age.h"
#include "comparisondocument.h"
#include "documenterror.h"
#include "documentfilename.h"
#include "documentparts.h"
#include "filename.h"
#include "levelpoints.h"
#include "outputfile.h"
#include "recordcomparison.h"
#include "russianplural.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace DocumentParts;

namespace {

// Gives an empty string for an invalid date, where documentDate() gives words; the chart labels
// and the list of dates have no room for a sentence.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A fall is written with the minus sign U+2212 before the negated number: going from 12 to 9 gives
// a difference of -3, shown as one sign and the digit 3. No change is shown as plus-minus zero.
QString signedDifference(qint64 difference)
{
    if (difference > 0)
        return QStringLiteral("+%1").arg(difference);
    if (difference < 0)
        return QStringLiteral("\u2212%1").arg(-difference);
    return QStringLiteral("\u00b10");
}

// "15 (+3)", the first assessment's plain "12".
QString pointsWithChange(qint64 points, const qint64* before)
{
    // A null before marks the first assessment, which has nothing to be compared with. The pointer
    // is read during the call and not kept.
    if (!before)
        return QString::number(points);
    return QStringLiteral("%1 (%2)").arg(points).arg(signedDifference(points - *before));
}

// Tries the position num - 1 first, which fits when the fields are stored in the order of their
// numbers, and searches the list otherwise. The result points into record, so it is valid only
// while that record exists unchanged; it is null when the field is absent.
const FieldRecord* fieldOf(const AssessmentRecord& record, int num)
{
    if (num >= 1 && num <= record.fields.size() && record.fields.at(num - 1).num == num)
        return &record.fields.at(num - 1);
    for (const FieldRecord& field : record.fields)
        if (field.num == num)
            return &field;
    return nullptr;
}

int valueOf(const AssessmentRecord& record, int num)
{
    const FieldRecord* field = fieldOf(record, num);
    // A field the record lacks reads as 0, the same as a field whose value is 0, so the totals and
    // cells need no separate case.
    return field ? field->value : 0;
}

// How many skills of a field were rated differently in the first and the last assessment:
// matched by key across two questionnaire revisions, by rowid within one. A skill only one of
// them has is not counted.
int changedSkills(const AssessmentRecord& first, const AssessmentRecord& last, int num)
{
    const FieldRecord* before = fieldOf(first, num);
    const FieldRecord* after = fieldOf(last, num);
    // A field missing from either record gives no basis for a comparison and counts as no change.
    if (!before || !after)
        return 0;
    // Keys are used when both revision numbers are above zero and differ; in the other cases the
    // rowid identifies a skill.
    const bool byKey = first.revision != last.revision && first.revision > 0 && last.revision > 0;
    // Both kinds of identity become strings, so that one hash serves either way of matching.
    const auto id = [byKey](const RatedSkill& skill) {
        return byKey ? skill.key : QString::number(skill.rowId);
    };
    QHash<QString, int> earlier;
    // If an identity occurs twice, insert() overwrites the earlier rating and the last one counts.
    for (const RatedSkill& skill : before->skills)
        earlier.insert(id(skill), skill.rating);
    int changed = 0;
    for (const RatedSkill& skill : after->skills) {
        const auto found = earlier.constFind(id(skill));
        if (found != earlier.constEnd() ? *found != skill.rating : (!byKey && skill.rating != 0))
            ++changed;
    }
    return changed;
}

// ---- the charts over time ----------------------------------------------------------------------

// Where each date stands along an axis of width 1: by the days between them. Dates all on one
// day stand in the middle.
QList<qreal> timePositions(const QList<AssessmentRecord>& records)
{
    // Needs at least one record, in date order. Assessments on day 0, day 10 and day 30 stand at
    // 0, 0.33 and 1.
    QList<qreal> positions;
    const QDate first = records.constFirst().profile.assessmentDate;
    const qint64 span = first.daysTo(records.constLast().profile.assessmentDate);
    // The test for a span of zero also avoids dividing by it. daysTo() gives 0 when either date is
    // invalid, so a missing first or last date puts all points in the middle.
    for (const AssessmentRecord& record : records)
        positions << (span <= 0 ? 0.5 : qreal(first.daysTo(record.profile.assessmentDate)) / qreal(span));
    return positions;
}

// What one chart shows. values runs parallel to the positions and records given to
// drawTimeChart(): index i means the same assessment in all three. dateLabels also selects between
// the large chart and the small ones, with their dots and number of labels.
struct TimeChart
{
    QString title;
    QList<qint64> values;
    qint64 maximum = 0;
    int gridStep = 0; // 0: only the foot and the top
    bool dateLabels = true;
};

// Draws title, grid, line and labels inside box. The plot area is what remains after room has been
// set aside for text, whose size is taken from the height of a line of the small type.
void drawTimeChart(QPainter& painter, const QRectF& box, const TimeChart& chart,
                   const QList<qreal>& positions, const QList<AssessmentRecord>& records)
{
    const DocumentStyle& style = documentStyle();
    const TextBox title(chart.title, style.small, box.width(), style.ink);
    title.draw(painter, box.topLeft());
    // Measured for its height alone; the width of 1000 is ample for a short number, so the text
    // stays on one line.
    const TextBox probe(QStringLiteral("160"), style.small, 1000, style.ink);
    const qreal labelHeight = probe.height();
    const qreal axisWidth =
        TextBox(QString::number(chart.maximum), style.small, 1000, style.ink).height() * 2.2;
    // Above the plot there is room for the title and a value label. Below it, working the heights
    // through leaves two label heights plus 40 units when dates are printed, and 40 units without
    // them. The two label heights taken off the width leave room at the right for the labels of
    // the last point.
    const QRectF plot(box.left() + axisWidth, box.top() + title.height() + labelHeight + 40,
                      box.width() - axisWidth - labelHeight * 2,
                      box.height() - title.height() - labelHeight * (chart.dateLabels ? 3 : 1) - 80);
    // In a box too small for a plot the title stands alone.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // At least 1, so that a chart whose maximum is 0 does not divide by zero.
    const qint64 maximum = std::max<qint64>(chart.maximum, 1);
    // Page coordinates grow downwards, so the value is subtracted from the bottom. With a maximum
    // of 160, a value of 40 lies a quarter of the plot's height above the foot. Values outside the
    // scale are held at its edge.
    const auto yOf = [&](qint64 value) {
        return plot.bottom() - plot.height() * qreal(std::clamp<qint64>(value, 0, maximum)) / qreal(maximum);
    };
    const auto xOf = [&](qreal position) { return plot.left() + plot.width() * position; };

    // The value grid, labelled at the left.
    QList<qint64> grid = {0, chart.maximum};
    // The loop stops short of the maximum, which is already in the list: a step of 40 under a
    // maximum of 160 adds 40, 80 and 120.
    if (chart.gridStep > 0)
        for (qint64 v = chart.gridStep; v < chart.maximum; v += chart.gridStep)
            grid << v;
    for (const qint64 value : grid) {
        const qreal y = yOf(value);
        // The line is 3 units thick, so starting it 1.5 higher centres it on the value. The line
        // at 0 serves as the axis and is drawn in ink.
        painter.fillRect(QRectF(plot.left(), y - 1.5, plot.width(), 3), value == 0 ? style.ink : style.rule);
        const TextBox label(QString::number(value), style.small, axisWidth - 40, style.muted, Qt::AlignRight);
        label.draw(painter, QPointF(box.left(), y - label.height() / 2));
    }

    // The line through the dates, each point with its value above it.
    QPainterPath line;
    for (int i = 0; i < chart.values.size(); ++i) {
        const QPointF at(xOf(positions.at(i)), yOf(chart.values.at(i)));
        // The first point starts the path. A single value therefore yields no line, and its dot
        // alone shows it.
        i == 0 ? line.moveTo(at) : line.lineTo(at);
    }
    painter.setPen(QPen(style.ink, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    // The dots are filled without an outline, otherwise the 12-unit pen of the line would enlarge
    // them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.ink);
    // The small charts of the levels: smaller dots, and only the first and the last value.
    const qreal dot = chart.dateLabels ? 36 : 20;
    // Far to the left of any position on the page, so the first label passes the overlap test.
    qreal lastValueLabelRight = -1e9;
    qreal lastDateLabelRight = -1e9;
    for (int i = 0; i < chart.values.size(); ++i) {
        const QPointF at(xOf(positions.at(i)), yOf(chart.values.at(i)));
        painter.drawEllipse(at, dot, dot);
        // Labels that would overlap the one before are left out: the table gives every figure.
        const TextBox value(QString::number(chart.values.at(i)), style.small, 1000, style.ink);
        // An estimate from the height of the type, not a measured width: at a height of 120, the
        // two digits of "15" give 120 * 0.4 * 2 + 20 = 116.
        const qreal valueWidth = value.height() * 0.4 * QString::number(chart.values.at(i)).size() + 20;
        // In a small chart the last value is a candidate too, but it still has to pass the overlap
        // test below, so assessments that stand at one position show the first value alone.
        const bool labelled = chart.dateLabels || i == 0 || i == chart.values.size() - 1;
        if (labelled && at.x() - valueWidth / 2 > lastValueLabelRight) {
            // The box is 200 units wider than the estimate, 100 on either side, so that a number
            // somewhat wider than estimated does not wrap. The centring keeps it over its dot all
            // the same.
            const TextBox centred(QString::number(chart.values.at(i)), style.small, valueWidth + 200,
                                  style.ink, Qt::AlignHCenter);
            centred.draw(painter,
                         QPointF(at.x() - (valueWidth + 200) / 2, at.y() - dot - 20 - centred.height()));
            // Moves on only when a label was printed, so the next one is compared with the last
            // visible label and not with one left out.
            lastValueLabelRight = at.x() + valueWidth / 2 + 20;
        }
        if (chart.dateLabels) {
            // Room for a date of ten characters, in proportion to the height of the type.
            const qreal dateWidth = labelHeight * 5.2;
            if (at.x() - dateWidth / 2 > lastDateLabelRight) {
                const TextBox date(dateText(records.at(i).profile.assessmentDate), style.small, dateWidth,
                                   style.muted, Qt::AlignHCenter);
                date.draw(painter, QPointF(at.x() - dateWidth / 2, plot.bottom() + 30));
                lastDateLabelRight = at.x() + dateWidth / 2;
                // The tick belongs to the printed date: where the date is left out its tick is
                // too, while the dot stays.
                painter.fillRect(QRectF(at.x() - 1.5, plot.bottom(), 3, 25), style.ink);
            }
        }
    }
    painter.setBrush(Qt::NoBrush);
}

// ---- page 1 -------------------------------------------------------------------------------------

QString childrenNamed(const QList<AssessmentRecord>& records)
{
    // Names come in the order of first appearance, one per child: records of A, A and B give "A,
    // B". A child whose name is spelled differently in later records appears as in the earliest
    // one, provided sameChild() matches them.
    QStringList names;
    // Points into records, which stays unchanged for the length of the call, so no profile has to
    // be copied.
    QList<const ProfileRecord*> seen;
    for (const AssessmentRecord& record : records) {
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const ProfileRecord* other) {
            return sameChild(*other, record.profile);
        });
        if (!known) {
            seen << &record.profile;
            names << childName(record.profile);
        }
    }
    return names.join(QStringLiteral(", "));
}

// Needs at least one record in date order. The counts look at the two ends only: a field that went
// 1, 2, 1 is not counted here, although fieldChangeText() reports its rise and fall.
QString summary(const QList<AssessmentRecord>& records)
{
    const AssessmentRecord& first = records.constFirst();
    const AssessmentRecord& last = records.constLast();
    QStringList sentences;
    sentences << QStringLiteral("%1 с %2 по %3.")
                     .arg(countOf(int(records.size()), QStringLiteral("оценка"), QStringLiteral("оценки"),
                                  QStringLiteral("оценок")),
                          dateText(first.profile.assessmentDate), dateText(last.profile.assessmentDate));
    int gains = 0, losses = 0;
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const int before = valueOf(first, num), after = valueOf(last, num);
        // A comparison adds 0 or 1, so a field raises at most one of the two counters, and their
        // sum is the number of fields that differ.
        gains += after > before;
        losses += after < before;
    }
    if (gains + losses == 0)
        sentences << QStringLiteral("Значения полей в первой и последней оценке совпадают.");
    else
        sentences << QStringLiteral("От первой оценки к последней значение изменилось у %1: рост — %2, "
                                    "снижение — %3.")
                         .arg(countOf(gains + losses, QStringLiteral("поля"), QStringLiteral("полей"),
                                      QStringLiteral("полей")))
                         .arg(gains)
                         .arg(losses);
    bool severalRevisions = false;
    for (const AssessmentRecord& record : records)
        severalRevisions |= record.revision != first.revision;
    if (severalRevisions)
        sentences << QStringLiteral("Оценки сделаны по разным редакциям вопросника; навыки сопоставлены по "
                                    "их ключам.");
    return sentences.join(QLatin1Char(' '));
}

// The birth date and the specialist come from the last assessment, while each age is worked out
// from the birth date and assessment date of its own record.
void addFirstPage(DocumentFlow& flow, const QList<AssessmentRecord>& records, const AssessorPost& post)
{
    const AssessmentRecord& first = records.constFirst();
    const AssessmentRecord& last = records.constLast();
    Heading heading;
    heading.kind = QStringLiteral("ИСТОРИЯ ОЦЕНОК КОММУНИКАТИВНЫХ НАВЫКОВ");
    heading.name = childrenNamed(records);
    heading.facts = {
        {{QStringLiteral("Дата рождения"), documentDate(last.profile.birthDate)},
         {QStringLiteral("Специалист последней оценки"), assessorName(last.profile)}},
        {{QStringLiteral("Первая оценка"), documentDate(first.profile.assessmentDate)},
         {QStringLiteral("Возраст"), ageTextAt(first.profile.birthDate, first.profile.assessmentDate)}},
        {{QStringLiteral("Последняя оценка"), documentDate(last.profile.assessmentDate)},
         {QStringLiteral("Возраст"), ageTextAt(last.profile.birthDate, last.profile.assessmentDate)}},
    };
    QStringList cautions;
    // One record that does not match the last is enough: the caution lists the names from all the
    // records, so the loop stops after the first hit.
    for (const AssessmentRecord& record : records)
        if (!sameChild(record.profile, last.profile)) {
            cautions << QStringLiteral("Внимание: оценки относятся к разным детям (%1). Специалист "
                                       "объединил их по своему решению.")
                            .arg(childrenNamed(records));
            break;
        }
    // The caution goes before the summary in the same paragraph, so that it is read first.
    heading.note = (cautions << summary(records)).join(QLatin1Char(' '));
    heading.post = post;
    heading.pointsLabel = QStringLiteral("БАЛЛЫ ИЗ %1").arg(MaximumPoints);
    heading.points = pointsChange(int(first.points()), int(last.points()));
    addHeading(flow, heading);

    const QList<qreal> positions = timePositions(records);
    TimeChart total;
    total.title = QStringLiteral("Сумма баллов по датам оценки (даты расставлены по времени между ними)");
    for (const AssessmentRecord& record : records)
        total.values << record.points();
    total.maximum = MaximumPoints;
    total.gridStep = 40;
    flow.addSpace(120);
    // Fills what is left under the heading within limits: 1900 units left give 1880, and 3000 give
    // 2200. With 1000 left the height is held at 1400, which does not fit, so keepTogether() moves
    // the chart to a new page.
    const qreal height = std::clamp<qreal>(flow.remaining() - 20, 1400, 2200);
    flow.keepTogether(height);
    const QRectF area = flow.area();
    // Captured by value because the drawing runs after layOut() and its sorted list are gone. A
    // QList shares its data between copies, so this costs little.
    flow.addBlock(height, [total, positions, records, area, height](QPainter& painter, qreal top) {
        drawTimeChart(painter, QRectF(area.left(), top, area.width(), height), total, positions, records);
    });
}

// ---- the levels: the table and a chart per level ----------------------------------------------

void addLevelTable(DocumentFlow& flow, const QList<AssessmentRecord>& records)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal labelWidth = 1900;
    // The dates share what the label column leaves: 6308 - 1900 = 4408 units. Seven dates get
    // about 630 each and cells of 590; eight get 551 and cells of 511, which is where the narrow
    // form begins.
    const qreal columnWidth = (area.width() - labelWidth) / qreal(records.size());
    const qreal cellWidth = columnWidth - 40;
    // Many dates leave narrow columns: smaller type and two-digit years keep each figure on its
    // line.
    const bool narrow = cellWidth < 560;
    const QFont cellFont = narrow ? style.small : style.body;
    QFont cellBold = cellFont;
    cellBold.setWeight(QFont::Bold);
    const QString dateFormat = narrow ? QStringLiteral("dd.MM.yy") : QStringLiteral("dd.MM.yyyy");

    flow.newPage();
    flow.addText(TextBox(QStringLiteral("Баллы по уровням"), style.levelHeading, area.width(), style.ink),
                 area.left());
    flow.addText(TextBox(QStringLiteral("В скобках — изменение после предыдущей оценки."), style.small,
                         area.width(), style.muted),
                 area.left());
    flow.addSpace(60);

    QList<DocumentFlow::Column> header = {
        {TextBox(QStringLiteral("Уровень"), style.bodyBold, labelWidth - 40, style.ink), area.left()}};
    // Places the column for date i at a whole number of column widths; the rows of figures below
    // use the same formula, and the two must stay alike for the figures to stand under their
    // dates.
    for (int i = 0; i < records.size(); ++i)
        header << DocumentFlow::Column{TextBox(records.at(i).profile.assessmentDate.toString(dateFormat),
                                               cellBold, cellWidth, style.ink, Qt::AlignRight),
                                       area.left() + labelWidth + i * columnWidth};
    flow.addRow(header);
    const QColor rule = style.rule;
    flow.addBlock(40, [area, rule](QPainter& painter, qreal top) {
        painter.fillRect(QRectF(area.left(), top + 15, area.width(), 3), rule);
    });

    // Worked out once per record and indexed by record, then by level minus one; both the table
    // and the small charts read from it.
    QList<std::array<LevelPoints, ReportLevelCount>> levels;
    for (const AssessmentRecord& record : records)
        levels << levelPoints(record);
    // Adds one table row. pointsOf maps the index of an assessment to its points, so the level
    // rows and the total share this code. The change is taken against the assessment just before,
    // not against the first.
    const auto addLine = [&](const QString& label, const QFont& font, const auto& pointsOf) {
        QList<DocumentFlow::Column> row = {{TextBox(label, font, labelWidth - 40, style.ink), area.left()}};
        for (int i = 0; i < records.size(); ++i) {
            const qint64 points = pointsOf(i);
            // The 0 for the first column is never shown, since a null pointer is passed on
            // instead.
            const qint64 before = i > 0 ? pointsOf(i - 1) : 0;
            QFont cell = cellFont;
            cell.setWeight(font.weight());
            row << DocumentFlow::Column{TextBox(pointsWithChange(points, i > 0 ? &before : nullptr), cell,
                                                cellWidth, style.ink, Qt::AlignRight),
                                        area.left() + labelWidth + i * columnWidth};
        }
        flow.addRow(row);
        flow.addSpace(25);
    };
    for (int level = 1; level <= ReportLevelCount; ++level) {
        const ReportLevel& row = reportLevels()[level - 1];
        addLine(QStringLiteral("%1. %2 (из %3)")
                    .arg(row.number)
                    .arg(row.label)
                    .arg(levels.first()[level - 1].maximum),
                style.body, [&](int i) { return qint64(levels.at(i)[level - 1].points); });
    }
    addLine(QStringLiteral("Всего (из %1)").arg(MaximumPoints), style.bodyBold,
            [&](int i) { return records.at(i).points(); });

    // A small chart per level, all on one row.
    const QList<qreal> positions = timePositions(records);
    const qreal gap = 60;
    // There is one gap fewer than there are charts: seven levels would give (6308 - 6 * 60) / 7,
    // about 850 units each.
    const qreal chartWidth = (area.width() - gap * (ReportLevelCount - 1)) / ReportLevelCount;
    const qreal chartHeight = 1100;
    flow.addSpace(150);
    // Checked after the space has been added, so that the whole row of charts goes to the next
    // page when it does not fit under the table.
    flow.keepTogether(chartHeight);
    QList<TimeChart> charts;
    for (int level = 1; level <= ReportLevelCount; ++level) {
        TimeChart chart;
        chart.title = QStringLiteral("Уровень %1").arg(level);
        for (const auto& points : std::as_const(levels))
            chart.values << points[level - 1].points;
        // Each chart is scaled to the maximum of its own level, so equal heights in two charts do
        // not mean equal points.
        chart.maximum = levels.first()[level - 1].maximum;
        chart.dateLabels = false;
        charts << chart;
    }
    flow.addBlock(chartHeight, [charts, positions, records, area, chartWidth, chartHeight,
                                gap](QPainter& painter, qreal top) {
        for (int i = 0; i < charts.size(); ++i)
            drawTimeChart(painter, QRectF(area.left() + i * (chartWidth + gap), top, chartWidth, chartHeight),
                          charts.at(i), positions, records);
    });
}

// ---- the fields: a row of cells per field -------------------------------------------------------

QString fieldChangeText(const QList<int>& values, int skillsChanged)
{
    // Looks at each step between neighbouring assessments, so 1, 2, 1 reports both a rise and a
    // fall, while 0, 1, 1, 2 reports a rise alone.
    bool up = false, down = false;
    for (int i = 1; i < values.size(); ++i) {
        up |= values.at(i) > values.at(i - 1);
        down |= values.at(i) < values.at(i - 1);
    }
    QStringList said;
    if (up && down)
        said << QStringLiteral("● рост и снижение");
    else if (up)
        said << QStringLiteral("● рост");
    else if (down)
        said << QStringLiteral("● снижение");
    // Added independently of the value: a field can keep its value while skills in it were rated
    // differently. With neither kind of change the text is empty.
    if (skillsChanged > 0)
        said << QStringLiteral("навыков изменилось: %1").arg(skillsChanged);
    return said.join(QStringLiteral("; "));
}

// Sets out each field as a row of title, one swatch per assessment, and a remark on what changed.
// The column positions are computed once and shared by the date rows and the swatches, which keeps
// dates and cells aligned.
void addFieldRows(DocumentFlow& flow, const QList<AssessmentRecord>& records)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal markWidth = 1600;
    // Each cell under its date: as wide as the dates allow, the date as short as the width needs.
    const qreal cellSize = 90, cellStep = std::clamp<qreal>(2200.0 / qreal(records.size()), 170, 450);
    const QString dateFormat = cellStep >= 440   ? QStringLiteral("dd.MM.yyyy")
                               : cellStep >= 330 ? QStringLiteral("dd.MM.yy")
                               : cellStep >= 210 ? QStringLiteral("MM.yy")
                                                 : QString();
    const qreal cellsWidth = cellStep * qreal(records.size());
    // The title takes what the cells and the remark leave. The 200 units are split into 100 before
    // the cells and 100 after them; four dates leave 6308 - 1800 - 1600 - 200 = 2708.
    const qreal titleWidth = area.width() - cellsWidth - markWidth - 200;
    const qreal cellsLeft = area.left() + titleWidth + 100;
    const qreal markLeft = area.right() - markWidth;

    flow.newPage();
    flow.addText(TextBox(QStringLiteral("Поля отчета по датам"), style.levelHeading, area.width(), style.ink),
                 area.left());
    QStringList dates;
    for (const AssessmentRecord& record : records)
        dates << dateText(record.profile.assessmentDate);
    flow.addText(
        TextBox(QStringLiteral("Клетки слева направо — оценки от %1. Белая клетка — «Не используется», "
                               "заштрихованная — «На стадии становления», закрашенная — «Усвоено». "
                               "Знаком ● отмечены поля, значение которых менялось.")
                    .arg(dates.join(QStringLiteral(", "))),
                style.small, area.width(), style.muted),
        area.left());

    const AssessmentRecord& first = records.constFirst();
    const AssessmentRecord& last = records.constLast();
    for (int level = 1; level <= ReportLevelCount; ++level) {
        const qint64 before = levelPoints(first)[level - 1].points;
        const qint64 after = levelPoints(last)[level - 1].points;
        addLevelHeading(flow, level, QStringLiteral("Баллы: %1").arg(pointsChange(int(before), int(after))));
        // The dates are repeated under each level heading, because a level may begin far from the
        // previous row of dates. Without a format the row is left out, and the list at the top of
        // the page gives the order.
        if (!dateFormat.isEmpty()) {
            QList<DocumentFlow::Column> dateRow;
            for (int i = 0; i < records.size(); ++i) {
                // The label is centred on the swatch, not on the step. At a step of 450 the
                // swatch's centre is 45 units from its left edge and the label is 440 wide, so the
                // label begins 175 units left of the swatch.
                const qreal centre = cellsLeft + i * cellStep + cellSize / 2;
                dateRow << DocumentFlow::Column{
                    TextBox(records.at(i).profile.assessmentDate.toString(dateFormat), style.small,
                            cellStep - 10, style.muted, Qt::AlignHCenter),
                    centre - (cellStep - 10) / 2};
            }
            flow.addRow(dateRow);
            flow.addSpace(10);
        }
        // Goes through all the fields and keeps those of this level, so the rows follow the field
        // numbers.
        for (int num = 1; num <= ReportFieldCount; ++num) {
            if (cellText(num).level != level)
                continue;
            QList<int> values;
            for (const AssessmentRecord& record : records)
                values << valueOf(record, num);
            const TextBox title = fieldTitle(num, titleWidth);
            const TextBox mark(fieldChangeText(values, changedSkills(first, last, num)), style.small,
                               markWidth, style.ink);
            // The swatches are drawn with the first line of the row, so they stay beside the start
            // of a title that wraps onto more lines.
            flow.addRow({{title, area.left()}, {mark, markLeft}}, [values, cellsLeft, cellStep,
                                                                   cellSize](QPainter& painter, qreal top) {
                for (int i = 0; i < values.size(); ++i)
                    drawSwatch(painter, QRectF(cellsLeft + i * cellStep, top + 5, cellSize, cellSize),
                               values.at(i));
            });
            flow.addSpace(30);
        }
    }
}

// Needs at least one record. Sorting comes first, since the names, the period and the three
// sections all read the list as running from the earliest to the latest. The flow writes into
// pages, which therefore has to exist before it.
DocumentPages layOut(const QList<AssessmentRecord>& given, const AssessorPost& post)
{
    const QList<AssessmentRecord> records = historyOrder(given);
    DocumentPages pages;
    const QString name = childrenNamed(records);
    const QString dates =
        QStringLiteral("%1 – %2").arg(documentDate(records.constFirst().profile.assessmentDate),
                                      documentDate(records.constLast().profile.assessmentDate));
    pages.setFooter(name, QStringLiteral("История оценок %1").arg(dates));
    // Name and dates go into one arg() call, so a marker-like text inside a name is not replaced
    // by the dates.
    pages.setTitle(QStringLiteral("История оценок: %1, %2").arg(name, dates));
    DocumentFlow flow(pages);
    addFirstPage(flow, records, post);
    addLevelTable(flow, records);
    addFieldRows(flow, records);
    return pages;
}

} // namespace

QList<AssessmentRecord> historyOrder(const QList<AssessmentRecord>& records)
{
    QList<AssessmentRecord> ordered = records;
    // Stable, so assessments of the same day keep the order in which they were given, and the
    // document comes out the same for the same input.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const AssessmentRecord& a, const AssessmentRecord& b) {
                         return a.profile.assessmentDate < b.profile.assessmentDate;
                     });
    return ordered;
}

// Compares all pairs, not just neighbours: four records make six comparisons. The first refusal
// ends the check, and the first message about different children is kept. A refusal may therefore
// be returned with that message already filled in.
ComparisonCheck checkHistory(const QList<AssessmentRecord>& records)
{
    ComparisonCheck check;
    if (records.size() < 2) {
        check.refusal = QStringLiteral("Для истории нужны хотя бы две оценки ребёнка.");
        return check;
    }
    for (int i = 0; i < records.size(); ++i) {
        for (int j = i + 1; j < records.size(); ++j) {
            const ComparisonCheck pair = checkComparison(records.at(i), records.at(j));
            if (!pair.refusal.isEmpty()) {
                check.refusal = pair.refusal;
                return check;
            }
            if (check.differentChildren.isEmpty())
                check.differentChildren = pair.differentChildren;
        }
    }
    return check;
}

QString historyFileName(const QList<AssessmentRecord>& records)
{
    // Sorts for itself, so the caller may pass the records in any order. The profile of the latest
    // assessment supplies the name, and the first and last dates the period.
    const QList<AssessmentRecord> ordered = historyOrder(records);
    if (ordered.isEmpty())
        return Files::proposedName(QStringLiteral("История"), QStringLiteral(".pdf"), QString());
    return periodFileName(QStringLiteral("История"), ordered.constLast().profile,
                          ordered.constFirst().profile.assessmentDate,
                          ordered.constLast().profile.assessmentDate);
}

QByteArray historyDocumentPdf(const QList<AssessmentRecord>& records, const AssessorPost& post)
{
    // Turns away an empty list, whose first and last records layOut() would read. The minimum of
    // two and the comparison of pairs belong to checkHistory(), which is not called here.
    if (records.isEmpty())
        throw DocumentError(QStringLiteral("Для истории нужны хотя бы две оценки ребёнка."));
    return layOut(records, post).pdf();
}

// Returns either a refusal with no document, or a document with its file name. The check comes
// first, so nothing is laid out for records that are refused. A failure while drawing is not
// turned into a refusal but leaves as a DocumentError.
ComparisonOutcome historyOfAssessments(const QList<AssessmentRecord>& records,
                                       DifferentChildren differentChildren, const AssessorPost& post)
{
    ComparisonOutcome outcome;
    outcome.refusal = documentRefusal(checkHistory(records), differentChildren);
    if (!outcome.refusal.isEmpty())
        return outcome;
    outcome.pdf = historyDocumentPdf(records, post);
    outcome.fileName = historyFileName(records);
    return outcome;
}

void saveHistoryDocument(const QList<AssessmentRecord>& records, const QString& path,
                         const AssessorPost& post)
{
    // The source files of the records are passed along to Files::replace() with the target path.
    QStringList inputs;
    for (const AssessmentRecord& record : records)
        inputs << record.file;
    QString reason;
    // The PDF is built completely before replace() is entered, so an error in layout or drawing is
    // thrown before path is touched. When replace() itself fails, its reason becomes the text of
    // the error.
    if (!Files::replace(path, historyDocumentPdf(records, post), &reason, inputs))
        throw DocumentError(reason);
}
