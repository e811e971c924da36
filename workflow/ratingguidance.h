#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How to rate a skill: one text, kept here only. Its core (the three ratings and what a
// prompt is) is the tooltip of every rating selector; the «Как оценивать» window shows the
// core and the rules for the harder cases under headings, so an assessor rates the same
// child the same way wherever and whenever the rating is given.
namespace RatingGuidance {

// One rating as the selector names it, and when to choose it.
struct Criterion
{
    QString rating;
    QString meaning;
};

// A part of the window: a heading and its short paragraphs (plain text).
struct Section
{
    QString heading;
    QStringList paragraphs;
};

QString title();
// The three ratings in the order of the selector's items (the item index is the rating).
// Together they cover one time window without a gap: the last month.
QList<Criterion> criteria();
// What a prompt is, and what is only an opportunity to act.
QString promptRule();
// How to decide between two ratings, so that the same child is rated the same way twice.
QString doubtRule();
// Who answers the questions.
QString whoIsYou();

// The window's text: the core first, then one section per harder case.
QList<Section> sections();

// The core as plain lines for a tooltip: the three ratings and the prompt rule, each broken
// at word boundaries before PlainTextColumns characters, and where to read the rest.
constexpr int PlainTextColumns = 64;
QString plainText();
// The whole text as simple rich text (headings, paragraphs, bold rating names) for the window.
QString richText();

} // namespace RatingGuidance
