#pragma once

#include "assessmentrecord.h"
#include "chartplacement.h"
#include "documentflow.h"
#include "documentstyle.h"

#include <QString>

// Pieces the report and the comparison documents share, so that both look alike.
namespace DocumentParts {

// "Иванов Петр"; a sentence saying the name is missing when the profile has none.
QString childName(const ProfileRecord& profile);
// "Петрова Анна Сергеевна"; "не указан" when the profile has none.
QString assessorName(const ProfileRecord& profile);

// "Label: value" with the label in the muted colour.
TextBox labelled(const QString& label, const QString& value, qreal width);

// The heading of page 1: the kind of document, the child's name, rows of facts in two columns
// below it, and the count of points at the right.
struct Fact
{
    QString label; // an empty label leaves the cell empty
    QString value;
};
struct Heading
{
    QString kind;
    QString name;
    QList<std::pair<Fact, Fact>> facts;
    QString note; // a paragraph under the facts, may be empty
    QString pointsLabel;
    QString points;
};
void addHeading(DocumentFlow& flow, const Heading& heading);

// The chart in what is left of page 1, or on a page of its own when a very long heading left
// too little room, with a column right of it that prints text beside each level row.
// The fills colour the cells; marks draws over the sheet in sheet pixels.
void addChart(DocumentFlow& flow, const CellFills& fills, const std::array<QString, 7>& levelTexts,
              const QString& levelColumnLabel, const std::function<void(QPainter&)>& marks);

// "Уровень 3. Нестандартное общение" with text at the right and a rule below; kept together
// with the first lines after it.
void addLevelHeading(DocumentFlow& flow, int level, const QString& right);

// The running head of the pages that go on with a level, or with a field of it:
// "Уровень 3. Нестандартное общение · C5 Делает выбор (продолжение)".
void continueLevel(DocumentFlow& flow, int level);
void continueField(DocumentFlow& flow, int fieldNum);

// A swatch of a value's colour in a 2-unit frame.
void drawSwatch(QPainter& painter, const QRectF& box, int value);

// A comment as printed: without blank lines before and after it, its lines kept.
QString trimmedComment(const QString& comment);

// Indents of the field pages: the field's text starts right of its swatch.
constexpr qreal FieldTextIndent = 260;
constexpr qreal RatingColumnWidth = 1500;

} // namespace DocumentParts
