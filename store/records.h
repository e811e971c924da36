#pragma once

#include <QString>
#include <QtGlobal>

// One skill row of a question, as read from the content database.
struct TMainDBSkills
{
    qint32 RowID = 0;
    QString QUID;
    qint32 FieldNum = 0;
    qint32 Level = 0;
    qint32 Skill = 0;
    QString Text;
};

// One row of the Questions table; found is false when a lookup met no row, and then
// every text reads empty, as a read without rows does.
struct QuestionRow
{
    bool found = false;
    QString QUID;
    QString Statement;
    QString Question;
    QString Next;
    QString NoJump;
    QString Previous;
};

// Where a question stands in the questionnaire: number (from 1) of count; number 0 when the
// question is not one of them.
struct QuestionPlace
{
    int number = 0;
    int count = 0;

    bool operator==(const QuestionPlace& other) const
    {
        return number == other.number && count == other.count;
    }
};

// The profile as stored: dates are kept as text in the locale's short date format.
struct ProfileRow
{
    QString ResSurname;
    QString ResName;
    QString ResPatronymic;
    QString Research;
    QString AsSurname;
    QString AsName;
    QString AsBirthday;
};
