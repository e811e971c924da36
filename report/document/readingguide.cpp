/*
 * Lays out the page that explains the report to its reader: running text on the left, a table of
 * cell codes and captions on the right. Text boxes are first measured and placed relative to the
 * block's top left corner, each column with its own running height. The taller height then goes to
 * the flow with a drawing function, which shifts the stored positions to where the block lands.
 */
#include "readingguide.h"

#include "documentstyle.h"
#include "reportfields.h"

#include <QPainter>

#include <algorithm>
#include <map>

namespace DocumentParts {

namespace {

const QString GuideTitle = QStringLiteral("Как читать этот документ");

struct ValueLine
{
    int value;
    QString text;
};

// The meaning of each value, in the words the assessor rates by.
const QList<ValueLine>& valueLines()
{
    static const QList<ValueLine> lines = {
        {0, QStringLiteral("«Не используется» — так ребёнок пока не делает.")},
        {1, QStringLiteral("«На стадии становления» (со штриховкой) — ребёнок делает так иногда, с "
                           "подсказкой или помощью, только с одним человеком или только в одной "
                           "обстановке.")},
        {2, QStringLiteral("«Усвоено» — ребёнок делает так сам, без подсказки, с разными людьми и в "
                           "разных местах.")},
    };
    return lines;
}

// The wording places the table on the right and has C1 to C17 recur on levels 3 to 7, so it must
// follow the layout and the field list.
QStringList leadParagraphs()
{
    return {
        QStringLiteral("Этот документ описывает, как ребёнок общается: как он даёт понять, чего "
                       "хочет и что чувствует, и как отвечает другим людям. Это не оценка "
                       "интеллекта и не диагноз. Он показывает, чем ребёнок уже пользуется в "
                       "общении и чему может научиться дальше."),
        QStringLiteral("Строки диаграммы — семь уровней общения, сверху вниз от самых ранних "
                       "способов к самым сложным: на уровне 1 взрослые понимают ребёнка по его "
                       "поведению, на уровне 7 ребёнок соединяет слова во фразы. Ребёнок может "
                       "пользоваться несколькими уровнями сразу."),
        QStringLiteral("Каждая клетка — одно умение, например «Просит продолжить действие». В клетке "
                       "напечатан её код, названия клеток — в таблице справа. Умения с\u00a0C1 "
                       "по\u00a0C17 повторяются на уровнях 3–7: ребёнок может выражать одно и то же "
                       "по\u2011разному — жестом, предметом, картинкой, словом."),
    };
}

// 80 and 160 are written out, not computed from ReportFieldCount, so a change in the number of
// fields needs new wording.
QStringList pointParagraphs()
{
    return {
        QStringLiteral("Баллы: «Не используется» — 0, «На стадии становления» — 1, «Усвоено» — 2. "
                       "Клеток 80, поэтому наибольшая сумма — 160. Справа от диаграммы — баллы "
                       "каждого уровня."),
        QStringLiteral("Каждая клетка объединяет несколько навыков; они перечислены на страницах "
                       "после этой. Клетка получает лучшую из оценок своих навыков: если хотя бы "
                       "один навык усвоен, вся клетка отмечена как «Усвоено»."),
        QStringLiteral("Результат описывает общение ребёнка в то время, когда проводилась оценка. "
                       "Повторная оценка через несколько месяцев покажет, что изменилось."),
    };
}

struct KeyEntry
{
    QString code;
    QString caption;
};

// Every code once, A before B before C, by number.
QList<KeyEntry> keyEntries()
{
    std::map<std::pair<QChar, int>, KeyEntry> sorted;
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const ReportCellText cell = cellText(num);
        // The number is compared as an integer, so C2 comes before C10, which text order would
        // reverse. try_emplace keeps the first entry for a code: one that recurs on several levels
        // is listed once, with the caption of its lowest field number.
        sorted.try_emplace({cell.code.at(0), cell.code.mid(1).toInt()}, KeyEntry{cell.code, cell.caption});
    }
    QList<KeyEntry> entries;
    for (const auto& [order, entry] : sorted)
        entries << entry;
    return entries;
}

struct Placed
{
    TextBox box;
    QPointF at;
};

} // namespace

// The text keeps a %1 for the caller to fill with the guide's page number.
QString readingGuidePointer()
{
    return QStringLiteral("Как читать диаграмму и названия клеток — на\u00a0стр.\u00a0%1.");
}

void addReadingGuide(DocumentFlow& flow, const QStringList& extra)
{
    const DocumentStyle& style = documentStyle();
    const QRectF area = flow.area();
    const qreal gap = 300;
    const qreal keyWidth = 2500;
    // The text takes what the key and the gap leave: an area 12000 wide gives 9200 for text, and
    // the key runs from 9500 to 12000.
    const qreal textWidth = area.width() - keyWidth - gap;
    const qreal keyLeft = textWidth + gap;
    const qreal paragraphGap = 70;

    QList<Placed> placed;
    struct Swatch
    {
        QRectF box;
        int value;
    };
    QList<Swatch> swatches;

    const TextBox title(GuideTitle, style.levelHeading, textWidth, style.ink);
    placed << Placed{title, QPointF(0, 0)};
    qreal y = title.height() + 80;
    // Moves y below the paragraph it places, so call order is page order.
    auto paragraph = [&](const QString& text, qreal left, qreal width) {
        placed << Placed{TextBox(text, style.body, width, style.ink), QPointF(left, y)};
        y += placed.last().box.height() + paragraphGap;
    };
    for (const QString& text : leadParagraphs())
        paragraph(text, 0, textWidth);
    const qreal swatchSize = 130, swatchGap = 60;
    for (const ValueLine& line : valueLines()) {
        // Recorded before the paragraph call moves y, so swatch and text share a row. The text
        // starts at 190 and is narrowed by the same 190, which keeps its right edge in line with
        // the other paragraphs.
        swatches << Swatch{QRectF(0, y + 5, swatchSize, swatchSize), line.value};
        paragraph(line.text, swatchSize + swatchGap, textWidth - swatchSize - swatchGap);
    }
    for (const QString& text : pointParagraphs() + extra)
        paragraph(text, 0, textWidth);
    const qreal textHeight = y;

    const TextBox keyTitle(QStringLiteral("Названия клеток"), style.fieldHeading, keyWidth, style.ink);
    placed << Placed{keyTitle, QPointF(keyLeft, 0)};
    qreal keyY = keyTitle.height() + 50;
    const qreal codeWidth = 280;
    for (const KeyEntry& entry : keyEntries()) {
        const TextBox code(entry.code, style.bodyBold, codeWidth, style.muted);
        const TextBox caption(entry.caption, style.body, keyWidth - codeWidth, style.ink);
        placed << Placed{code, QPointF(keyLeft, keyY)} << Placed{caption, QPointF(keyLeft + codeWidth, keyY)};
        // The taller of the two boxes sets the step, so a caption that wraps does not run into the
        // next row.
        keyY += std::max(code.height(), caption.height()) + 22;
    }

    flow.clearRunningHead();
    flow.newPage();
    // The lists and the area are captured by value, so drawing does not depend on this function's
    // locals still existing.
    flow.addBlock(std::max(textHeight, keyY), [placed, swatches, area](QPainter& painter, qreal top) {
        const QPointF origin(area.left(), top);
        for (const Placed& item : placed)
            item.box.draw(painter, origin + item.at);
        for (const Swatch& swatch : swatches)
            drawValueSwatch(painter, swatch.box.translated(origin), swatch.value);
    });
}

} // namespace DocumentParts
