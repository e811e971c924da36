#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How to rate a skill: one text, kept here only. The core of the three ratings, at most two short
// lines each, is the tooltip of every rating selector; the «Как оценивать» window shows the
// ratings in full, what a prompt is and the rules for the harder cases under headings, so an
// assessor rates the same child the same way wherever and whenever the rating is given.
namespace RatingGuidance {

// One rating as the selector names it, and when to choose it: in full for the window, and its
// core for the tooltip.
struct Criterion
{
    QString rating;
    QString meaning;
    QString core;
};

// A part of the window: a heading and its short paragraphs (plain text).
struct Section
{
    QString heading;
    QStringList paragraphs;
};

QString title();
// The three ratings in the order of the selector's items (the item index is the rating).
// Over one time window, the last month, every case falls under exactly one: «Не используется»
// when the child never did it on his own, «Усвоено» when every condition holds, and «На стадии
// становления» when it happened but some condition of «Усвоено» is missing.
QList<Criterion> criteria();
// What a prompt is, and what is only an opportunity to act.
QString promptRule();
// How to decide between two ratings, so that the same child is rated the same way twice.
QString doubtRule();
// Who answers the questions.
QString whoIsYou();

// The window's text: the core first, then one section per harder case.
QList<Section> sections();

// The core as plain lines for a tooltip: each rating's core, broken at word boundaries before
// PlainTextColumns characters into at most CoreLines lines, and where to read the rest.
constexpr int PlainTextColumns = 64;
constexpr int CoreLines = 2;
QString plainText();
// The rating selector's tooltip: two lines that give the core of the three ratings by the keys
// that pick them (1, 2, 3) and say that F1 shows the rest, so that it covers no row below.
QString toolTip();
// The whole text as simple rich text (headings, paragraphs, bold rating names) for the window.
QString richText();

} // namespace RatingGuidance
