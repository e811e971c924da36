#pragma once

#include <QList>
#include <QString>

// What each rating means and who «вы» is in the questions: one text, shown in full by the
// «Как оценивать» window and as the tooltip of every rating selector, so that an assessor
// reads the same criteria wherever a rating is given.
namespace RatingGuidance {

// One rating as the selector names it, and when to choose it.
struct Criterion
{
    QString rating;
    QString meaning;
};

QString title();
// The one rule that comes before the criteria: what is rated.
QString lead();
// The three ratings in the order of the selector's items (the item index is the rating).
QList<Criterion> criteria();
// How to decide between two ratings, so that the same child is rated the same way twice.
QString doubtRule();
// Who answers the questions.
QString whoIsYou();

// The whole text as plain lines for a tooltip, each broken at word boundaries before
// PlainTextColumns characters, so the tooltip stays narrow.
constexpr int PlainTextColumns = 64;
QString plainText();
// The whole text as simple rich text (paragraphs, bold rating names) for the window.
QString richText();

} // namespace RatingGuidance
