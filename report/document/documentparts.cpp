/*
 * Builds the blocks that the documents have in common and hands them to a DocumentFlow. Text is
 * first measured in TextBox objects to get its height, then passed on as rows, paragraphs or
 * drawing functions that run later, when the pages are painted. Those functions therefore hold
 * copies of the boxes and positions worked out here. The flow carries the shared state: the
 * position, the page and the running head. addLevelHeading() clears that head and sets it anew, so
 * the order of calls decides what a continued page says at its top.
 */
#include "documentparts.h"

#include <QPainter>
#include <QStringList>

namespace DocumentParts {

namespace {

// Each part of a person's name in an isolate of its own (first strong character, FSI … PDI):
// a direction mark or override typed into one part (a right-to-left override in the surname)
// ends with that part and never turns the next one around.
QString joinedParts(const QStringList& parts)
{
    // A part that is blank once simplified is dropped together with its separator: a missing
    // surname leaves the name alone, without a leading space. The result carries two invisible
    // characters per part, so it does not compare equal to the plain name.
    QStringList kept;
    for (const QString& part : parts)
        if (!part.simplified().isEmpty())
            kept << QChar(0x2068) + part.simplified() + QChar(0x2069);
    return kept.join(QLatin1Char(' '));
}

void drawRule(QPainter& painter, qreal left, qreal right, qreal y, const QColor& colour)
{
    painter.fillRect(QRectF(left, y, right - left, 3), colour);
}

} // namespace

QString childName(const ProfileRecord& profile)
{
    // Surname first. The fallback is returned without isolates, as it is fixed text.
    const QString name = joinedParts({profile.childSurname, profile.childName});
    return name.isEmpty() ? QStringLiteral("Имя ребёнка не указано") : name;
}

QString assessorName(const ProfileRecord& profile)
{
    const QString name =
        joinedParts({profile.assessorSurname, profile.assessorName, profile.assessorPatronymic});
    return name.isEmpty() ? QStringLiteral("не указан") : name;
}

TextBox labelled(const QString& label, const QString& value, qreal width)
{
    const DocumentStyle& style = documentStyle();
    const QString prefix = label + QStringLiteral(": ");
    // The muted span starts at 0 and covers the label with its colon and space: for "Возраст" that
    // is 7 + 2 = 9 characters. The value after it keeps the ink colour.
    return TextBox(prefix + value, style.body, width, style.ink, Qt::AlignLeft,
                   {TextBox::Span{0, int(prefix.size()), style.body, style.muted}});
}

TextBox fieldTitle(int fieldNum, qreal width)
{
    const DocumentStyle& style = documentStyle();
    const ReportCellText cell = cellText(fieldNum);
    // Both texts go into one arg() call, which fills the markers in a single pass, so a percent
    // sign with a digit in a caption is not taken for a marker.
    return TextBox(QStringLiteral("%1   %2").arg(cell.code, cell.caption), style.fieldHeading, width,
                   style.ink, Qt::AlignLeft,
                   {TextBox::Span{0, int(cell.code.size()), style.fieldHeading, style.muted}});
}

// The heading is measured completely before anything is given to the flow, because the block's
// height has to be known up front. All positions are relative to the block's top left corner; the
// drawing function adds the real corner when it runs.
void addHeading(DocumentFlow& flow, const Heading& heading)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal rightWidth = 1700;
    const qreal leftWidth = area.width() - rightWidth - 200;
    const qreal columnGap = 150;
    // With a content area of 6308 units leftWidth is 4408, so the first column gets about 2342,
    // the gap 150 and the second column about 1916.
    const qreal firstColumnWidth = (leftWidth - columnGap) * 0.55;
    const qreal secondColumnLeft = firstColumnWidth + columnGap;
    const qreal secondColumnWidth = leftWidth - secondColumnLeft;

    const TextBox kind(heading.kind, style.kicker, leftWidth, style.muted);
    const TextBox name(heading.name, style.title, leftWidth, style.ink);
    const qreal nameTop = kind.height() + 20;
    const qreal factGap = 25;
    qreal y = nameTop + name.height() + 60;

    // Each row of facts as tall as its taller cell, so the columns stay in line.
    struct PlacedFact
    {
        TextBox box;
        QPointF at;
    };
    QList<PlacedFact> facts;
    // A blank part of the post is a line to write on, long enough for a school's name.
    const QString blank(28, QChar(u'_'));
    auto orBlank = [&blank](const QString& text) {
        return text.simplified().isEmpty() ? blank : text.simplified();
    };
    QList<std::pair<Fact, Fact>> rows = heading.facts;
    // The post is appended as one more row of facts, so it goes through the same measuring and
    // alignment as the rows the caller gave.
    rows.append({{QStringLiteral("Организация"), orBlank(heading.post.organisation)},
                 {QStringLiteral("Должность"), orBlank(heading.post.position)}});
    for (const auto& [left, right] : rows) {
        // A cell with an empty label adds no height; a row with two such cells moves y on by the
        // gap alone.
        qreal rowHeight = 0;
        if (!left.label.isEmpty()) {
            facts << PlacedFact{labelled(left.label, left.value, firstColumnWidth), QPointF(0, y)};
            rowHeight = facts.last().box.height();
        }
        if (!right.label.isEmpty()) {
            facts << PlacedFact{labelled(right.label, right.value, secondColumnWidth),
                                QPointF(secondColumnLeft, y)};
            rowHeight = std::max(rowHeight, facts.last().box.height());
        }
        // The next row starts below the taller of the two cells, which may have wrapped onto
        // several lines.
        y += rowHeight + factGap;
    }
    const TextBox pointsLabel(heading.pointsLabel, style.kicker, rightWidth, style.muted, Qt::AlignRight);
    const TextBox points(heading.points, style.points, rightWidth, style.ink, Qt::AlignRight);
    // Signed and dated by hand, whatever the post: the lines end under the points.
    const TextBox signature(QStringLiteral("Подпись: %1").arg(QString(18, QChar(u'_'))), style.body,
                            rightWidth, style.ink, Qt::AlignRight,
                            {TextBox::Span{0, 8, style.body, style.muted}});
    const TextBox signedOn(QStringLiteral("Дата: %1").arg(QString(18, QChar(u'_'))), style.body, rightWidth,
                           style.ink, Qt::AlignRight, {TextBox::Span{0, 5, style.body, style.muted}});
    // The right column is stacked on its own, independent of the facts: label, points, signature
    // and date with fixed gaps. Its total height is compared with the left column's further down.
    const qreal signatureTop = pointsLabel.height() + 20 + points.height() + 90;
    const qreal signedOnTop = signatureTop + signature.height() + 70;
    const qreal rightHeight = signedOnTop + signedOn.height();

    // The note runs under the points too when the facts already reach below them.
    const qreal noteTop = y + 20;
    // The full width is used only when the note starts more than 40 units below the date line;
    // otherwise it would run into the signature column. With rightHeight at 900, a note starting
    // at 950 takes the full width and one starting at 930 stays in the left column.
    const qreal noteWidth = noteTop > rightHeight + 40 ? area.width() : leftWidth;
    const TextBox note(heading.note, style.body, noteWidth, style.ink);
    // An empty note takes no room, not even the gap above it.
    const qreal leftHeight = heading.note.isEmpty() ? y : noteTop + note.height();
    const qreal ruleTop = std::max(leftHeight, rightHeight) + 70;
    const QColor rule = style.rule;
    const bool hasNote = !heading.note.isEmpty();

    // Everything is captured by value, since the function runs after addHeading() has returned.
    // The height includes the 3 units of the rule itself.
    flow.addBlock(ruleTop + 3, [=](QPainter& painter, qreal top) {
        const qreal left = area.left();
        kind.draw(painter, QPointF(left, top));
        name.draw(painter, QPointF(left, top + nameTop));
        for (const PlacedFact& fact : facts)
            fact.box.draw(painter, QPointF(left, top) + fact.at);
        if (hasNote)
            note.draw(painter, QPointF(left, top + noteTop));
        const qreal right = area.right() - rightWidth;
        pointsLabel.draw(painter, QPointF(right, top));
        points.draw(painter, QPointF(right, top + pointsLabel.height() + 20));
        signature.draw(painter, QPointF(right, top + signatureTop));
        signedOn.draw(painter, QPointF(right, top + signedOnTop));
        drawRule(painter, area.left(), area.right(), top + ruleTop, rule);
    });
    flow.addSpace(130);
}

// levelTexts is indexed by level minus one, so its first entry belongs to level 1. marks is copied
// into the stored drawing and runs when the pages are painted; whatever it refers to must still
// exist then.
void addChart(DocumentFlow& flow, const CellFills& fills, const std::array<QString, 7>& levelTexts,
              const QString& levelColumnLabel, const std::function<void(QPainter&)>& marks,
              const QString& footNote)
{
    const DocumentStyle& style = documentStyle();
    const qreal columnWidth = 1050;
    const qreal columnGap = 130;
    // Reads the flow afresh on each call, because a new page changes both the top and the room
    // that remains.
    auto placementHere = [&] {
        const QRectF area = flow.area();
        return ChartPlacement(
            QRectF(area.left(), flow.top(), area.width() - columnWidth - columnGap, flow.remaining()));
    };
    ChartPlacement placement = placementHere();
    // Smaller, its type would be too small to read on paper: then the chart gets a page of its
    // own.
    if (placement.scale() < DocumentStyle::MinimumChartScale) {
        flow.newPage();
        placement = placementHere();
    }
    const QRectF chart = placement.pageRect();
    // Measured from the chart's actual right edge rather than from the space offered, so the
    // column stays next to a chart that came out narrower.
    const qreal columnLeft = chart.right() + columnGap;
    // Each level's name over its text: the chart's own column has room only for the number.
    QList<TextBox> names, texts;
    for (int level = 1; level <= ReportLevelCount; ++level) {
        names << TextBox(reportLevels()[level - 1].label, style.small, columnWidth, style.muted);
        texts << TextBox(levelTexts[level - 1], style.levelPoints, columnWidth, style.ink);
    }
    const TextBox label(levelColumnLabel, style.small, columnWidth, style.muted);
    // The guide follows the chart's page.
    const QString noteText =
        footNote.contains(QStringLiteral("%1")) ? footNote.arg(flow.pageCount() + 1) : footNote;
    const TextBox note(noteText, style.small, columnWidth, style.muted);

    // The drawing ignores the top it is given: the chart's rectangle was already fixed from
    // flow.top(). Nothing may therefore be added to the flow between choosing the placement and
    // this call. The style is held by reference, as documentStyle() returns one lasting object.
    flow.addBlock(chart.height(), [=, &style](QPainter& painter, qreal) {
        placement.draw(painter, style.artwork, fills, marks);
        // In the space above the chart, over the column it names.
        label.draw(painter, QPointF(columnLeft, chart.top() - label.height() - 20));
        for (int level = 1; level <= ReportLevelCount; ++level) {
            const TextBox& name = names[level - 1];
            const TextBox& text = texts[level - 1];
            const QRectF row = placement.levelRow(level);
            // Centres name and text as one group on the level's row: heights of 100 and 130 with
            // the gap of 15 make 245, so the name starts 122.5 above the row's centre.
            const qreal top = row.center().y() - (name.height() + 15 + text.height()) / 2;
            name.draw(painter, QPointF(columnLeft, top));
            text.draw(painter, QPointF(columnLeft, top + name.height() + 15));
        }
        // footNote is empty by default, and then nothing is drawn at the foot.
        if (note.lineCount() > 0)
            note.draw(painter, QPointF(columnLeft, chart.bottom() - note.height()));
    });
}

// level counts from 1. The old running head is cleared before room is checked, so that a page
// started for this heading does not claim to continue the previous level; the new head is set
// last, when the heading is already placed.
void addLevelHeading(DocumentFlow& flow, int level, const QString& right)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal rightWidth = 2400;
    const ReportLevel& row = reportLevels()[level - 1];
    const TextBox title(QStringLiteral("Уровень %1. %2").arg(row.number).arg(row.label), style.levelHeading,
                        area.width() - rightWidth - 100, style.ink);
    const TextBox points(right, style.body, rightWidth, style.muted, Qt::AlignRight);

    // The heading, its rule and the first field's heading with a few lines stay together.
    flow.clearRunningHead();
    flow.addSpace(200);
    flow.keepTogether(title.height() + 60 + 700);
    flow.addRow({{title, area.left()}, {points, area.right() - rightWidth}});
    const QColor rule = style.rule;
    flow.addBlock(80, [area, rule](QPainter& painter, qreal top) {
        drawRule(painter, area.left(), area.right(), top + 25, rule);
    });
    continueLevel(flow, level);
}

namespace {

// The head stays in force for later pages until it is replaced or cleared, so it has to be set
// again whenever the flow moves on to another level or field.
void setContinuation(DocumentFlow& flow, const QString& text)
{
    const DocumentStyle& style = documentStyle();
    flow.setRunningHead(
        TextBox(text + QStringLiteral(" (продолжение)"), style.small, flow.area().width(), style.muted),
        flow.area().left());
}

QString levelName(int level)
{
    const ReportLevel& row = reportLevels()[level - 1];
    return QStringLiteral("Уровень %1. %2").arg(row.number).arg(row.label);
}

} // namespace

void continueLevel(DocumentFlow& flow, int level)
{
    setContinuation(flow, levelName(level));
}

void continueField(DocumentFlow& flow, int fieldNum)
{
    // The level comes from the field's own cell, so the caller need not pass it and the two cannot
    // disagree.
    const ReportCellText cell = cellText(fieldNum);
    setContinuation(flow, QStringLiteral("%1 · %2 %3").arg(levelName(cell.level), cell.code, cell.caption));
}

void drawSwatch(QPainter& painter, const QRectF& box, int value)
{
    drawValueSwatch(painter, box, value);
}

// A comment with nothing but white space leaves no trace: the return comes before the space and
// the label are added.
void addComment(DocumentFlow& flow, const QString& label, const QString& comment, qreal left, qreal width)
{
    const QString text = trimmedComment(comment);
    if (text.trimmed().isEmpty())
        return;
    const DocumentStyle& style = documentStyle();
    const TextBox heading(label, style.small, width, style.muted);
    const TextBox body(text, style.body, width, style.ink);
    flow.addSpace(50);
    qreal firstLines = heading.height();
    for (int line = 0; line < std::min(2, body.lineCount()); ++line)
        firstLines += body.lineHeight(line);
    flow.keepTogether(firstLines);
    flow.addText(heading, left);
    flow.addParagraph(body, left);
}

// Unlike trimming the whole string, this works line by line and keeps the indent of the first line
// with text: "\n\n  a\n\nb\n" becomes "  a\n\nb", the inner blank line included.
QString trimmedComment(const QString& comment)
{
    QStringList lines = comment.split(QLatin1Char('\n'));
    // The emptiness test comes first because first() and last() need an element; a comment of
    // blank lines empties the list here and joins to an empty string.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace DocumentParts
