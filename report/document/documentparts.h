#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"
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

// A field's title on its pages: "C4   Просит чего-то больше", the code in the muted colour.
TextBox fieldTitle(int fieldNum, qreal width);

// The heading of page 1: the kind of document, the child's name, rows of facts in two columns
// below it ending with the assessor's organisation and position, and at the right the count of
// points over lines for the signature and the date. A part of the post not given is left as a
// blank line to fill in by hand.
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
    AssessorPost post;
    QString pointsLabel;
    QString points;
};
void addHeading(DocumentFlow& flow, const Heading& heading);

// The chart in what is left of page 1, or on a page of its own when a very long heading left
// too little room, with a column right of it that prints text beside each level row and, at
// its foot, where the chart is explained. The fills colour the cells; marks draws over the
// sheet in sheet pixels.
void addChart(DocumentFlow& flow, const CellFills& fills, const std::array<QString, 7>& levelTexts,
              const QString& levelColumnLabel, const std::function<void(QPainter&)>& marks,
              const QString& footNote = {});

// "Уровень 3. Нестандартное общение" with text at the right and a rule below; kept together
// with the first lines after it.
void addLevelHeading(DocumentFlow& flow, int level, const QString& right);

// The running head of the pages that go on with a level, or with a field of it:
// "Уровень 3. Нестандартное общение · C5 Делает выбор (продолжение)".
void continueLevel(DocumentFlow& flow, int level);
void continueField(DocumentFlow& flow, int fieldNum);

// A swatch of a value's colour (hatched for emerging) in a frame.
void drawSwatch(QPainter& painter, const QRectF& box, int value);

// A paragraph of a comment: it runs on over pages, but never leaves one of its lines alone at
// a page's foot or head, and its label stays with its first lines.
void addComment(DocumentFlow& flow, const QString& label, const QString& comment, qreal left, qreal width);

// A comment as printed: without blank lines before and after it, its lines kept.
QString trimmedComment(const QString& comment);

// Indents of the field pages: the field's text starts right of its swatch.
constexpr qreal FieldTextIndent = 260;
constexpr qreal RatingColumnWidth = 1500;
// A field no taller than this (about a dozen lines) is kept on one page.
constexpr qreal ShortFieldHeight = 1300;

} // namespace DocumentParts
