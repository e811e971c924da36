/*
 * Lays out one assessment as a paged document and delivers it as PDF bytes, as drawing on a paged
 * device or as a saved file. The three public functions all go through layOut(), so every output
 * has the same content. The layout writes the first page with its chart, then the reading guide,
 * then the fields grouped by level. They all go through one DocumentFlow, so the order of the
 * calls sets the order in the document.
 */
#include "reportdocument.h"

#include "age.h"
#include "carriednote.h"
#include "documenterror.h"
#include "documentparts.h"
#include "levelpoints.h"
#include "outputfile.h"
#include "readingguide.h"

using namespace DocumentParts;

namespace {

// A field with value 0 and a blank comment gets no section, even when it lists skills.
bool hasContent(const FieldRecord& field)
{
    return field.value > 0 || !trimmedComment(field.comment).trimmed().isEmpty();
}

void addFirstPage(DocumentFlow& flow, const AssessmentRecord& record, const AssessorPost& post)
{
    const ProfileRecord& profile = record.profile;
    Heading heading;
    heading.kind = QStringLiteral("ОТЧЕТ ОБ ОЦЕНКЕ КОММУНИКАТИВНЫХ НАВЫКОВ");
    heading.name = childName(profile);
    heading.facts = {
        {{QStringLiteral("Дата рождения"), documentDate(profile.birthDate)},
         {QStringLiteral("Дата оценки"), documentDate(profile.assessmentDate)}},
        {{QStringLiteral("Возраст на дату оценки"), ageTextAt(profile.birthDate, profile.assessmentDate)},
         {QStringLiteral("Специалист"), assessorName(profile)}},
    };
    // A half-checked re-assessment says so before anyone reads its chart as this time's picture.
    heading.note = carriedRatingsNote(record.carriedUnchecked, record.carriedFrom);
    heading.post = post;
    heading.pointsLabel = QStringLiteral("БАЛЛЫ");
    heading.points = QStringLiteral("%1 из %2").arg(record.points()).arg(MaximumPoints);
    addHeading(flow, heading);

    // Field numbers start at 1 and fills at 0, so field 1 colours fills[0]. The range test keeps
    // any other number from being used as an index.
    CellFills fills;
    for (const FieldRecord& field : record.fields)
        if (field.num >= 1 && field.num <= ReportFieldCount)
            fills[field.num - 1] = valueFill(field.value);
    std::array<QString, ReportLevelCount> levelTexts;
    const auto levels = levelPoints(record);
    for (int i = 0; i < ReportLevelCount; ++i)
        levelTexts[i] = QStringLiteral("%1 из %2").arg(levels[i].points).arg(levels[i].maximum);
    addChart(flow, fills, levelTexts, QStringLiteral("Баллы уровня"), nullptr, readingGuidePointer());
}

// Measures the whole field before drawing it, because keepTogether() needs the height before the
// title row is added. The gaps in that sum repeat the ones drawn further down (30 after the title,
// 12 after each skill), so a gap changed in one place must be changed in the other.
void addField(DocumentFlow& flow, const FieldRecord& field)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal textLeft = area.left() + FieldTextIndent;
    const qreal ratingLeft = area.right() - RatingColumnWidth;
    // Leaves a gap of 150 between the text and the rating column, so that a long skill wraps
    // before it reaches its rating.
    const qreal textWidth = ratingLeft - 150 - textLeft;
    const ReportCellText cell = cellText(field.num);

    const TextBox title = fieldTitle(field.num, textWidth);
    const TextBox value(ratingWords(field.value), style.bodyBold, RatingColumnWidth, style.ink);
    // The height of one body line, taken from a single letter in a box wide enough not to wrap. A
    // long field asks for its title plus three of these.
    const qreal lineHeight = TextBox(QStringLiteral("М"), style.body, 1000, style.ink).height();

    // Keeps the boxes made for measuring, so the rows drawn below have exactly the heights that
    // were added up and no text is laid out twice.
    struct SkillRow
    {
        TextBox text;
        TextBox rating;
    };
    QList<SkillRow> skills;
    qreal height = std::max(title.height(), value.height()) + 30;
    for (const RatedSkill& skill : field.skills) {
        skills << SkillRow{TextBox(skill.text, style.body, textWidth, style.ink),
                           TextBox(ratingWords(skill.rating), style.body, RatingColumnWidth,
                                   skill.rating > 0 ? style.ink : style.muted)};
        // The taller of the two cells sets the height of the row: a skill of three lines beside a
        // rating of one counts as three.
        height += std::max(skills.last().text.height(), skills.last().rating.height()) + 12;
    }
    const QString comment = trimmedComment(field.comment);
    if (!comment.trimmed().isEmpty())
        height += 50 + TextBox(QStringLiteral("Комментарий"), style.small, textWidth, style.muted).height() +
                  TextBox(comment, style.body, textWidth, style.ink).height();

    flow.addSpace(110);
    // A field of a few lines is read as one: it is not split; a longer one keeps its heading
    // with its first lines.
    flow.keepTogether(height <= ShortFieldHeight ? height : title.height() + 3 * lineHeight);
    const int fieldValue = field.value;
    const qreal swatchSize = 150;
    // The lambda captures its values by copy, so it does not depend on the field or on this
    // function's locals when the flow calls it. The flow supplies the top of the row.
    flow.addRow({{title, textLeft}, {value, ratingLeft}},
                [area, fieldValue, swatchSize](QPainter& painter, qreal top) {
                    drawSwatch(painter, QRectF(area.left(), top, swatchSize, swatchSize), fieldValue);
                });
    flow.addSpace(30);
    continueField(flow, field.num);

    for (const SkillRow& skill : skills) {
        flow.addRow({{skill.text, textLeft}, {skill.rating, ratingLeft}});
        flow.addSpace(12);
    }
    addComment(flow, QStringLiteral("Комментарий"), field.comment, textLeft, textWidth);
    continueLevel(flow, cell.level);
}

// Goes through the levels in ascending order and keeps the record's order within each. A level
// with nothing to show gets no heading, and when that is true of every level no page is started.
void addFieldPages(DocumentFlow& flow, const AssessmentRecord& record)
{
    const auto levels = levelPoints(record);
    bool firstLevel = true;
    for (int level = 1; level <= ReportLevelCount; ++level) {
        // Points into the record's own list, which stays unchanged for the whole call.
        QList<const FieldRecord*> fields;
        for (const FieldRecord& field : record.fields)
            if (field.num >= 1 && field.num <= ReportFieldCount && cellText(field.num).level == level &&
                hasContent(field))
                fields << &field;
        if (fields.isEmpty())
            continue;
        // Only the first level that has content forces a new page; later levels continue in the
        // flow.
        if (firstLevel)
            flow.newPage();
        firstLevel = false;
        const LevelPoints& points = levels[level - 1];
        addLevelHeading(flow, level,
                        QStringLiteral("%1 из %2 баллов").arg(points.points).arg(points.maximum));
        for (const FieldRecord* field : fields)
            addField(flow, *field);
    }
}

DocumentPages layOut(const AssessmentRecord& record, const AssessorPost& post)
{
    DocumentPages pages;
    const QString name = childName(record.profile);
    const QString date = documentDate(record.profile.assessmentDate);
    pages.setFooter(name, QStringLiteral("Отчет об оценке от %1").arg(date));
    // Both values go in with one arg() call, so a "%2" inside a name stays plain text.
    pages.setTitle(QStringLiteral("Отчет об оценке: %1, %2").arg(name, date));
    DocumentFlow flow(pages);
    addFirstPage(flow, record, post);
    // No extra paragraphs: a single assessment has no comparison marks to explain.
    addReadingGuide(flow, {});
    addFieldPages(flow, record);
    return pages;
}

} // namespace

QByteArray reportDocumentPdf(const AssessmentRecord& record, const AssessorPost& post)
{
    return layOut(record, post).pdf();
}

void paintReportDocument(const AssessmentRecord& record, QPagedPaintDevice* device, const AssessorPost& post)
{
    layOut(record, post).paint(device);
}

// The PDF is complete before replace() is entered, so a layout that throws leaves the path
// untouched. A failed save also becomes an exception, which gives callers one kind of failure to
// handle.
void saveReportDocument(const AssessmentRecord& record, const QString& path, const AssessorPost& post)
{
    QString reason;
    if (!Files::replace(path, reportDocumentPdf(record, post), &reason, {record.file}))
        throw DocumentError(reason);
}
