#pragma once

#include <QList>
#include <QString>

// The end marks of the link columns: "C!" ends the next and no moves, "A_" the previous move.
// A link is an end mark only when it is exactly this text.
inline const QString NextEndMark = QStringLiteral("C!");
inline const QString PreviousEndMark = QStringLiteral("A_");

// One skill line of the source: its stable key, the report field it rates, its category and
// its wording. Its rowid in Skills (and in the template's User) is its place among all skills,
// from 1; the key is what a rating means across revisions of the questionnaire.
struct SourceSkill
{
    QString key; // "s001"; empty when the line gives none
    int fieldNum = 0;
    int category = 0; // the Skill column: 1..9
    QString text;
    int line = 0; // source line, for messages
};

// One question block of the source, its links already resolved (defaults filled in).
// Its rowid in Questions is its place in the source, from 1.
struct SourceQuestion
{
    QString quid;
    QString statement;
    QString question;
    QString next;
    QString noJump;
    QString previous;
    int line = 0; // line of its QUID key
    QList<SourceSkill> skills;
};

// A "Merged: s350 > s137" line: two skills of one field became one, so a file of an earlier
// revision that rated the retired one carries its rating onto the survivor (the higher of the two
// wins: the report cell already showed it).
struct KeyMerge
{
    QString from; // the retired key
    QString into; // the key that holds its rating now
    int line = 0;
};

struct Questionnaire
{
    QList<SourceQuestion> questions;
    int revision = 0; // the "Revision:" line; 0 when the source gives none
    int revisionLine = 0;
    QList<KeyMerge> merges; // in source order

    int skillCount() const
    {
        int count = 0;
        for (const SourceQuestion& q : questions)
            count += q.skills.size();
        return count;
    }
};
