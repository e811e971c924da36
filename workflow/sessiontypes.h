#pragma once

#include "reportfields.h"

#include <QString>
#include <QVector>

#include <optional>

// Plain values that pass between the assessment session and whoever shows it: the window,
// the command line, tests.

// Which of the four question buttons a step leaves enabled.
struct QuestionButtons
{
    bool yes = true;
    bool no = true;
    bool next = true;
    bool previous = false;

    bool operator==(const QuestionButtons& other) const
    {
        return yes == other.yes && no == other.no && next == other.next && previous == other.previous;
    }
    bool operator!=(const QuestionButtons& other) const { return !(*this == other); }
};

// One skill of the rating view with what the file holds for it.
struct ViewSkill
{
    qint32 rowId = 0;
    QString text;
    // The stored rating; nullopt when the file has no rating row for the skill, which can then
    // be shown but not rated. A stored value outside 0..2 is passed on as it is.
    std::optional<int> rating;
    // The row holds no rating yet (the rating reads as 0): shown apart from a rating of 0 until
    // the assessor sets one.
    bool unrated = false;
    // The rating was carried over from the assessment before and the assessor has not set or
    // confirmed it since.
    bool carried = false;
};

// How many skills of the questionnaire the open file rates, of how many it lists.
struct RatedCount
{
    int rated = 0;
    int total = 0;

    bool operator==(const RatedCount& other) const { return rated == other.rated && total == other.total; }
};

// One category block of a field panel.
struct ViewBlock
{
    qint32 category = 0;
    QVector<ViewSkill> skills;
};

// One field panel of the rating view: its blocks and the field's stored comment (lines
// separated by "\n").
struct ViewField
{
    qint32 num = 0;
    QVector<ViewBlock> blocks;
    QString comment;

    // Heading and skill rows above the comment box.
    int rows() const
    {
        int count = 0;
        for (const ViewBlock& block : blocks)
            count += 1 + block.skills.size();
        return count;
    }
};

// A field panel the view is leaving: its comment box's text (nullopt when the panel has no
// box any more) and the rating index every selector shows (-1: none).
struct LeftPanel
{
    qint32 num = 0;
    std::optional<QString> comment;
    QVector<int> shownRatings;
};

// What the report command made.
struct ReportResult
{
    // The values the sheet was painted from, in field order (a file changed by other means may
    // lack a field's row: that field is missing here and its cell stays unpainted).
    QVector<int> values;
    // The 80 cells in field order with the painted states.
    ReportFieldTable fields{};
    // The sum of the values; a file changed by other means may hold any value.
    qint64 points = 0;
    QString imagePath;
};

// The question on screen: its key and texts, and where it stands in the questionnaire (number 0
// when it is not one of its questions).
struct QuestionOnScreen
{
    QString QUID;
    QString Statement;
    QString Question;
    int number = 0;
    int count = 0;
};
