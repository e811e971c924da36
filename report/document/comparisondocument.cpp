/*
 * Lays out two assessments as a PDF that shows what changed from the earlier to the later. layOut
 * puts the records in date order, and changesBetween turns them into one FieldChange per field
 * number. That one list feeds the summary, the chart and the field pages, so they agree on what
 * counts as a change. Everything goes through a single DocumentFlow in reading order: first page,
 * reading guide, then the changed fields level by level. comparisonDocumentPdf returns the bytes;
 * saveComparisonDocument hands them to the file module and turns a failed replacement into a
 * DocumentError.
 */
#include "comparisondocument.h"

#include "age.h"
#include "documenterror.h"
#include "documentparts.h"
#include "levelpoints.h"
#include "outputfile.h"
#include "readingguide.h"
#include "recordcomparison.h"
#include "russianplural.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

using namespace DocumentParts;

namespace {

// addField draws swatches 150 wide at offsets 0 and 280, so they end at 430 and the text starts 50
// further right.
constexpr qreal headerIndent = 480; // two swatches and the arrow between them
constexpr qreal changeColumnWidth = 2300; // "Не используется → На стадии становления"

// One field of both assessments side by side.
struct FieldChange
{
    // Runs from 1 to ReportFieldCount; the tables indexed by field use num - 1.
    int num = 0;
    int earlier = 0;
    int later = 0;
    QString earlierComment;
    QString laterComment;
    struct Skill
    {
        QString text;
        int earlier = 0;
        int later = 0;
    };
    QList<Skill> changedSkills;
    // Skills that only one of the two questionnaire revisions has: not compared, only listed
    // with their rating (earlier: the first assessment's revision).
    struct OneSided
    {
        QString text;
        int rating = 0;
        bool earlier = false;
    };
    QList<OneSided> oneSided;

    bool valueChanged() const { return earlier != later; }
    // A field with equal values is still listed when a skill rating moved or a skill exists in one
    // revision only. The chart marks go by valueChanged alone, so such a field is listed without a
    // mark on its cell.
    bool shown() const { return valueChanged() || !changedSkills.isEmpty() || !oneSided.isEmpty(); }
};

// The result points into record.fields, so it holds only while the record lives and that list is
// not modified. The first match wins when a number occurs twice; null means the record has no such
// field.
const FieldRecord* fieldOf(const AssessmentRecord& record, int num)
{
    for (const FieldRecord& field : record.fields)
        if (field.num == num)
            return &field;
    return nullptr;
}

// Returns an entry for every number from 1 to ReportFieldCount in number order, unchanged fields
// included: the chart needs all the later values, and the field pages filter with shown(). Skills
// are paired by putting the earlier ones in a hash and taking each out when its later counterpart
// is met; what is left has no counterpart.
QList<FieldChange> changesBetween(const AssessmentRecord& earlier, const AssessmentRecord& later)
{
    QList<FieldChange> changes;
    // Stands in for a field that a record lacks, so the code below needs no null checks. It is
    // declared outside the loop because before and after may point to it.
    const FieldRecord none;
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const FieldRecord* before = fieldOf(earlier, num);
        const FieldRecord* after = fieldOf(later, num);
        before = before ? before : &none;
        after = after ? after : &none;
        FieldChange change{num, before->value, after->value, before->comment, after->comment, {}, {}};
        // Assessments of two questionnaire revisions match their skills by key: a skill that
        // only one revision has is listed, not compared. Otherwise skills are matched by rowid,
        // and one missing on a side counts as not used there.
        const bool byKey = earlier.revision != later.revision && earlier.revision > 0 && later.revision > 0;
        // Row ids are turned into text so that both kinds of id fit the same hash. Revisions 2 and
        // 3 are matched by key; 2 and 2, or 0 and 3, by row id.
        const auto id = [byKey](const RatedSkill& skill) {
            return byKey ? skill.key : QString::number(skill.rowId);
        };
        QHash<QString, const RatedSkill*> earlierSkills;
        for (const RatedSkill& skill : before->skills)
            earlierSkills.insert(id(skill), &skill);
        for (const RatedSkill& skill : after->skills) {
            // take removes the entry, so after this loop the hash holds just the earlier skills
            // that found no counterpart. It gives null for an id it does not hold.
            const RatedSkill* old = earlierSkills.take(id(skill));
            if (!old && byKey) {
                change.oneSided << FieldChange::OneSided{skill.text, skill.rating, false};
                continue;
            }
            // Without an earlier skill a later rating of 2 is recorded as a change from 0 to 2,
            // while a later rating of 0 is no change at all.
            const int oldRating = old ? old->rating : 0;
            if (oldRating != skill.rating)
                change.changedSkills << FieldChange::Skill{skill.text, oldRating, skill.rating};
        }
        // Walks the list instead of the hash, which has no fixed order, so that the leftover
        // skills keep the order of the record.
        for (const RatedSkill& skill : before->skills) {
            if (!earlierSkills.contains(id(skill)))
                continue;
            // Matched by key, a leftover skill is listed even with a rating of 0. Matched by row
            // id, a rating of 0 means the same as absence, so nothing is added.
            if (byKey)
                change.oneSided << FieldChange::OneSided{skill.text, skill.rating, true};
            else if (skill.rating != 0)
                change.changedSkills << FieldChange::Skill{skill.text, skill.rating, 0};
        }
        changes << change;
    }
    return changes;
}

// The minus is the typographic sign U+2212, put in front by hand; the number is negated first so
// that it does not bring a hyphen of its own.
QString signedDifference(int difference)
{
    if (difference > 0)
        return QStringLiteral("+%1").arg(difference);
    if (difference < 0)
        return QStringLiteral("\u2212%1").arg(-difference);
    return QStringLiteral("\u00b10");
}

QString ratingChange(int earlier, int later)
{
    return QStringLiteral("%1 \u2192 %2").arg(ratingWords(earlier), ratingWords(later));
}

// The signs of a changed cell, in sheet pixels: an outline in the gap around the cell, solid
// for a gain and dashed for a loss; an arrow in the top-left corner; the earlier value's colour
// in the top-right corner.
constexpr int markInset = 10, markSize = 56;

// Fills a triangle as large as the box, with its tip at the middle of the top edge for up and of
// the bottom edge for down.
void drawArrow(QPainter& painter, const QRectF& box, bool up)
{
    QPainterPath arrow;
    if (up) {
        arrow.moveTo(box.center().x(), box.top());
        arrow.lineTo(box.right(), box.bottom());
        arrow.lineTo(box.left(), box.bottom());
    } else {
        arrow.moveTo(box.left(), box.top());
        arrow.lineTo(box.right(), box.top());
        arrow.lineTo(box.center().x(), box.bottom());
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::black);
}

// Strokes a rectangle 17 pixels outside the frame. A pen 12 wide is centred on that line, so the
// ink lies 11 to 23 pixels out and leaves the cell itself uncovered.
void drawOutline(QPainter& painter, const QRectF& frame, bool gain)
{
    QPen pen(Qt::black, 12);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!gain) {
        pen.setStyle(Qt::CustomDashLine);
        // Dash lengths count in pen widths: 3 and 2 at width 12 give 36 pixels drawn and 24 empty.
        pen.setDashPattern({3.0, 2.0});
        // The default square cap would add 6 pixels to both ends of a dash and narrow the gap of
        // 24 to 12.
        pen.setCapStyle(Qt::FlatCap);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-17, -17, 17, 17));
}

// An invalid colour from valueFill is painted white, so the square hides what lies beneath it for
// every value. The border is inset by half its width of 5, which keeps its ink inside the box.
void drawCornerValue(QPainter& painter, const QRectF& box, int value)
{
    const QColor fill = valueFill(value);
    painter.fillRect(box, fill.isValid() ? fill : QColor(Qt::white));
    // Painted after the fill, which would cover it, and before the border, which stays on top.
    if (value == 1)
        ReportArtwork::drawEmergingHatch(painter, box);
    painter.setPen(QPen(Qt::black, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(2.5, 2.5, -2.5, -2.5));
}

// Called just for cells whose value changed, so a later value that is not greater is a loss. Right
// and Bottom belong to the cell, hence the added 1: Left 10 and Right 19 make a width of 10.
void drawCellMark(QPainter& painter, const TReportField& cell, int earlier, int later)
{
    const QRectF frame(cell.Left, cell.Top, cell.Right - cell.Left + 1, cell.Bottom - cell.Top + 1);
    const bool gain = later > earlier;
    drawOutline(painter, frame, gain);
    // On a plate of the cell's own, clear of an emerging cell's hatch.
    const QRectF arrow(frame.left() + markInset, frame.top() + markInset, markSize, markSize);
    // The plate has the fill of the later value, or white without one, and reaches 4 pixels past
    // the arrow on each side. It must be painted before the arrow.
    const QColor plate = valueFill(later);
    painter.fillRect(arrow.adjusted(-4, -4, 4, 4), plate.isValid() ? plate : QColor(Qt::white));
    drawArrow(painter, arrow, gain);
    // Mirrors the arrow's place: with an inset of 10 and a size of 56 the square starts 66 pixels
    // before the right edge and ends 10 before it.
    drawCornerValue(painter,
                    QRectF(frame.right() - markInset - markSize, frame.top() + markInset, markSize, markSize),
                    earlier);
}

// Explains the marks of drawCellMark with the same outline and arrow functions, so legend and
// chart cannot differ in shape. Index 0 is the gain in row 3, index 1 the loss in row 4.
void drawLegendMarks(QPainter& painter, const ReportArtwork& artwork)
{
    const QString labels[] = {QStringLiteral("Рост; в углу — цвет первой оценки"),
                              QStringLiteral("Снижение; в углу — цвет первой оценки")};
    for (int i = 0; i < 2; ++i) {
        const int row = 3 + i;
        const QRectF swatch = ReportArtwork::legendSwatch(row);
        painter.fillRect(swatch, Qt::white);
        drawOutline(painter, swatch, i == 0);
        const qreal size = 60;
        drawArrow(painter, QRectF(swatch.center().x() - size / 2, swatch.center().y() - size / 2, size, size),
                  i == 0);
        artwork.drawLegendEntry(painter, row, labels[i]);
    }
}

// Counts each field once: as a gain, as a loss or, with equal values, among those with differences
// in skills only. The last count is mentioned just when no value changed: three gains, one loss
// and two such fields are reported as 4, 3 and 1.
QString summary(const QList<FieldChange>& changes, bool sameDay)
{
    int gains = 0, losses = 0, skillsOnly = 0;
    for (const FieldChange& change : changes) {
        if (change.later > change.earlier)
            ++gains;
        else if (change.later < change.earlier)
            ++losses;
        else if (change.shown())
            ++skillsOnly;
    }
    QStringList sentences;
    sentences << QStringLiteral("Цвет клетки — значение повторной оценки.");
    if (gains + losses == 0) {
        sentences << (skillsOnly == 0
                          ? QStringLiteral("Изменений нет: значения полей и оценки навыков совпадают.")
                          : QStringLiteral("Значения полей не изменились; оценки навыков "
                                           "изменились в %1.")
                                .arg(countOf(skillsOnly, QStringLiteral("поле"), QStringLiteral("полях"),
                                             QStringLiteral("полях"))));
    } else {
        // Each arg fills the lowest marker still left, so total, gains and losses must stay in
        // this order.
        sentences << QStringLiteral("Значение изменилось у %1: рост — %2, снижение — %3.")
                         .arg(countOf(gains + losses, QStringLiteral("поля"), QStringLiteral("полей"),
                                      QStringLiteral("полей")))
                         .arg(gains)
                         .arg(losses);
    }
    if (sameDay)
        sentences << QStringLiteral("Обе оценки проведены в один день.");
    return sentences.join(QLatin1Char(' '));
}

// "Иванов Петр (дата рождения 12.03.2019)".
QString childWithBirthDate(const ProfileRecord& profile)
{
    return QStringLiteral("%1 (дата рождения %2)").arg(childName(profile), documentDate(profile.birthDate));
}

// What a reader must know before trusting the comparison, said first on page 1. The
// comparison of two different children is made only when the assessor chose to.
QStringList cautions(const AssessmentRecord& earlier, const AssessmentRecord& later)
{
    // Stays empty when both records name one child; the note in the heading then opens with the
    // summary.
    QStringList said;
    if (!sameChild(earlier.profile, later.profile))
        said << QStringLiteral("Внимание: оценки относятся к разным детям. Первая оценка — %1, повторная "
                               "— %2. Специалист сравнил их по своему решению.")
                    .arg(childWithBirthDate(earlier.profile), childWithBirthDate(later.profile));
    // Two revisions of the questionnaire: the skills that could not be compared are named here.
    return said;
}

// The child as the heading names it: both children when the files name two.
QString childrenNamed(const ProfileRecord& earlier, const ProfileRecord& later)
{
    // For one child the name is taken from the later record, even if the earlier one writes it
    // differently.
    if (sameChild(earlier, later))
        return childName(later);
    return QStringLiteral("%1 и %2").arg(childName(earlier), childName(later));
}

// Builds the heading, then the chart. The heading adapts to the pair: two children bring both
// names and both birth dates, and two assessors are named in a row of their own.
void addFirstPage(DocumentFlow& flow, const AssessmentRecord& earlier, const AssessmentRecord& later,
                  const QList<FieldChange>& changes, const AssessorPost& post)
{
    const ProfileRecord& first = earlier.profile;
    const ProfileRecord& second = later.profile;
    auto age = [](const ProfileRecord& profile) {
        return ageTextAt(profile.birthDate, profile.assessmentDate);
    };
    Heading heading;
    heading.kind = QStringLiteral("СРАВНЕНИЕ ДВУХ ОЦЕНОК КОММУНИКАТИВНЫХ НАВЫКОВ");
    heading.name = childrenNamed(first, second);
    const bool oneChild = sameChild(first, second);
    const QString firstAssessor = assessorName(first);
    const QString secondAssessor = assessorName(second);
    // Compares the names as they are displayed, so equal text counts as one assessor.
    const bool oneAssessor = firstAssessor == secondAssessor;
    // When the assessors differ, an empty Fact takes the second place of the first row, and both
    // names go into the row appended below.
    heading.facts = {
        {{QStringLiteral("Дата рождения"),
          oneChild
              ? documentDate(second.birthDate)
              : QStringLiteral("%1 и %2").arg(documentDate(first.birthDate), documentDate(second.birthDate))},
         oneAssessor ? Fact{QStringLiteral("Специалист"), secondAssessor} : Fact{}},
        {{QStringLiteral("Первая оценка"), documentDate(first.assessmentDate)},
         {QStringLiteral("Возраст"), age(first)}},
        {{QStringLiteral("Повторная оценка"), documentDate(second.assessmentDate)},
         {QStringLiteral("Возраст"), age(second)}},
    };
    if (!oneAssessor)
        heading.facts.append({{QStringLiteral("Специалист первой оценки"), firstAssessor},
                              {QStringLiteral("Специалист повторной оценки"), secondAssessor}});
    heading.note =
        (cautions(earlier, later) << summary(changes, first.assessmentDate == second.assessmentDate))
            .join(QLatin1Char(' '));
    heading.post = post;
    heading.pointsLabel = QStringLiteral("БАЛЛЫ ИЗ %1").arg(MaximumPoints);
    heading.points = pointsChange(earlier.points(), later.points());
    addHeading(flow, heading);

    // Each field number has an entry in changes, so unchanged cells get their colour here too.
    CellFills fills;
    for (const FieldChange& change : changes)
        fills[change.num - 1] = valueFill(change.later);
    const auto before = levelPoints(earlier);
    const auto after = levelPoints(later);
    std::array<QString, ReportLevelCount> levelTexts;
    for (int i = 0; i < ReportLevelCount; ++i)
        levelTexts[i] = pointsChange(before[i].points, after[i].points);
    const DocumentStyle& style = documentStyle();
    addChart(
        flow, fills, levelTexts, QStringLiteral("Баллы уровня"),
        [changes, &style](QPainter& painter) {
            // Put in field order so that num - 1 finds a field's cell, the same index as in fills
            // above.
            const ReportFieldTable cells = arrangeInFieldOrder(levelOrderCells());
            for (const FieldChange& change : changes)
                if (change.valueChanged())
                    drawCellMark(painter, cells[change.num - 1], change.earlier, change.later);
            drawLegendMarks(painter, style.artwork);
        },
        readingGuidePointer());
}

QString revisionDescription(int revision)
{
    return QStringLiteral("редакция %1").arg(revision);
}

// Writes one field: a row with swatches, title and value, then changed skills, skills of one
// questionnaire only, and comments. Boxes are first built just to measure them, because the
// decision about a page break must come before anything is placed.
void addField(DocumentFlow& flow, const FieldChange& change, const ProfileRecord& first,
              const ProfileRecord& second, int firstRevision, int secondRevision)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal textLeft = area.left() + headerIndent;
    const qreal changeLeft = area.right() - changeColumnWidth;
    // Leaves 150 free before the right-hand column, so that long skill texts wrap before they
    // reach the ratings.
    const qreal textWidth = changeLeft - 150 - textLeft;
    const ReportCellText cell = cellText(change.num);

    const TextBox title = fieldTitle(change.num, textWidth);
    const QString valueText = change.valueChanged()
                                  ? ratingChange(change.earlier, change.later)
                                  : QStringLiteral("%1 (без изменений)").arg(ratingWords(change.later));
    const TextBox value(valueText, style.bodyBold, changeColumnWidth, style.ink);
    // The height of a plain line, used in the estimate for the small headings and for the least
    // space a long field asks for.
    const qreal lineHeight = TextBox(QStringLiteral("М"), style.body, 1000, style.ink).height();

    // The field's whole height, so that a short one is not split over two pages.
    qreal height = std::max(title.height(), value.height()) + 30;
    if (!change.changedSkills.isEmpty())
        height += lineHeight;
    // A skill is as tall as the taller of its two columns. The 12 matches the space added after
    // each row below, so the two must change together.
    for (const FieldChange::Skill& skill : change.changedSkills)
        height += std::max(TextBox(skill.text, style.body, textWidth, style.ink).height(),
                           TextBox(ratingChange(skill.earlier, skill.later), style.body, changeColumnWidth,
                                   style.ink)
                               .height()) +
                  12;
    // A comment that is blank after trimming adds nothing; another one counts its spacing, a label
    // line and its text.
    for (const QString& comment : {change.earlierComment, change.laterComment})
        if (!trimmedComment(comment).trimmed().isEmpty())
            height +=
                50 + lineHeight + TextBox(trimmedComment(comment), style.body, textWidth, style.ink).height();

    flow.addSpace(110);
    // A short field goes whole to the next page if it does not fit here. A longer one may be
    // split, but asks for its title and three lines so that the title is not stranded at the foot.
    flow.keepTogether(height <= ShortFieldHeight ? height : title.height() + 3 * lineHeight);
    // The painting function captures these two numbers instead of the whole change with its texts
    // and lists.
    const int earlier = change.earlier, later = change.later;
    // The callback gets the top of the row's first line, after any page break, so the swatches
    // stay level with the title.
    flow.addRow({{title, textLeft}, {value, changeLeft}},
                [area, earlier, later](QPainter& painter, qreal top) {
                    const qreal size = 150;
                    drawSwatch(painter, QRectF(area.left(), top, size, size), earlier);
                    drawSwatch(painter, QRectF(area.left() + 280, top, size, size), later);
                    QPainterPath arrow; // a small right-pointing arrow between the swatches
                    // The arrow spans 180 to 258, inside the gap from 150 to 280 between the
                    // swatches. Its shaft is 16 high and its head 60, both centred on y.
                    const qreal y = top + size / 2;
                    arrow.moveTo(area.left() + 180, y - 8);
                    arrow.lineTo(area.left() + 215, y - 8);
                    arrow.lineTo(area.left() + 215, y - 30);
                    arrow.lineTo(area.left() + 258, y);
                    arrow.lineTo(area.left() + 215, y + 30);
                    arrow.lineTo(area.left() + 215, y + 8);
                    arrow.lineTo(area.left() + 180, y + 8);
                    arrow.closeSubpath();
                    painter.fillPath(arrow, Qt::black);
                });
    flow.addSpace(30);
    continueField(flow, change.num);

    if (!change.changedSkills.isEmpty()) {
        flow.addText(
            TextBox(QStringLiteral("Изменились оценки навыков"), style.small, textWidth, style.muted),
            textLeft);
        for (const FieldChange::Skill& skill : change.changedSkills) {
            const TextBox text(skill.text, style.body, textWidth, style.ink);
            const TextBox rating(ratingChange(skill.earlier, skill.later), style.body, changeColumnWidth,
                                 style.ink);
            flow.addRow({{text, textLeft}, {rating, changeLeft}});
            flow.addSpace(12);
        }
    }
    // Lists the first questionnaire's own skills, then the second's. The heading is written when
    // the first skill of a side turns up, so a side without any leaves no empty heading.
    for (const bool earlierSide : {true, false}) {
        bool headed = false;
        for (const FieldChange::OneSided& skill : change.oneSided) {
            if (skill.earlier != earlierSide)
                continue;
            if (!headed)
                flow.addText(
                    TextBox(QStringLiteral("Навыки только вопросника %1 оценки (%2)")
                                .arg(earlierSide ? QStringLiteral("первой") : QStringLiteral("повторной"),
                                     revisionDescription(earlierSide ? firstRevision : secondRevision)),
                            style.small, textWidth, style.muted),
                    textLeft);
            headed = true;
            const TextBox text(skill.text, style.body, textWidth, style.ink);
            const TextBox rating(ratingWords(skill.rating), style.body, changeColumnWidth, style.ink);
            flow.addRow({{text, textLeft}, {rating, changeLeft}});
            flow.addSpace(12);
        }
    }
    addComment(flow, QStringLiteral("Комментарий первой оценки (%1)").arg(documentDate(first.assessmentDate)),
               change.earlierComment, textLeft, textWidth);
    addComment(flow,
               QStringLiteral("Комментарий повторной оценки (%1)").arg(documentDate(second.assessmentDate)),
               change.laterComment, textLeft, textWidth);
    continueLevel(flow, cell.level);
}

// Groups the fields to be shown by level, from level 1 up. Fields with nothing to show appear on
// the chart only.
void addFieldPages(DocumentFlow& flow, const AssessmentRecord& earlier, const AssessmentRecord& later,
                   const QList<FieldChange>& changes)
{
    const auto before = levelPoints(earlier);
    const auto after = levelPoints(later);
    bool firstLevel = true;
    for (int level = 1; level <= ReportLevelCount; ++level) {
        // Collected before anything is written, so that a level without changes gets no heading.
        QList<FieldChange> shown;
        for (const FieldChange& change : changes)
            if (change.shown() && cellText(change.num).level == level)
                shown << change;
        if (shown.isEmpty())
            continue;
        // The break waits for the first level that has something to show, so a comparison without
        // changes gains no page here. Later levels follow on without a forced break.
        if (firstLevel)
            flow.newPage();
        firstLevel = false;
        addLevelHeading(
            flow, level,
            QStringLiteral("Баллы: %1").arg(pointsChange(before[level - 1].points, after[level - 1].points)));
        for (const FieldChange& change : shown)
            addField(flow, change, earlier.profile, later.profile, earlier.revision, later.revision);
    }
}

// earlier and later are pointers to a and b in date order, so both records must live through the
// layout.
DocumentPages layOut(const AssessmentRecord& a, const AssessmentRecord& b, const AssessorPost& post)
{
    const auto [earlier, later] = inDateOrder(a, b);
    const QList<FieldChange> changes = changesBetween(*earlier, *later);
    DocumentPages pages;
    const QString name = childrenNamed(earlier->profile, later->profile);
    const QString dates = QStringLiteral("%1 и %2").arg(documentDate(earlier->profile.assessmentDate),
                                                        documentDate(later->profile.assessmentDate));
    pages.setFooter(name, QStringLiteral("Сравнение оценок от %1").arg(dates));
    pages.setTitle(QStringLiteral("Сравнение оценок: %1, %2").arg(name, dates));
    // Writes into pages and adds its first page on construction, so pages must exist before it and
    // outlive it.
    DocumentFlow flow(pages);
    addFirstPage(flow, *earlier, *later, changes, post);
    addReadingGuide(flow, {QStringLiteral("В сравнении цвет клетки — значение повторной оценки. Клетка, "
                                          "значение которой изменилось, обведена рамкой: сплошная рамка и "
                                          "стрелка вверх — рост, пунктирная рамка и стрелка вниз — "
                                          "снижение. Квадратик в правом верхнем углу клетки — её цвет "
                                          "при первой оценке.")});
    addFieldPages(flow, *earlier, *later, changes);
    return pages;
}

} // namespace

QString pointsChange(int earlier, int later)
{
    return QStringLiteral("%1 \u2192 %2 (%3)").arg(earlier).arg(later).arg(signedDifference(later - earlier));
}

QByteArray comparisonDocumentPdf(const AssessmentRecord& a, const AssessmentRecord& b,
                                 const AssessorPost& post)
{
    return layOut(a, b, post).pdf();
}

void saveComparisonDocument(const AssessmentRecord& a, const AssessmentRecord& b, const QString& path,
                            const AssessorPost& post)
{
    QString reason;
    // The PDF is complete before replace is called, so an exception during layout leaves path
    // untouched. The two assessment files are passed as the ones that must not be overwritten.
    if (!Files::replace(path, comparisonDocumentPdf(a, b, post), &reason, {a.file, b.file}))
        throw DocumentError(reason);
}
