#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

// One assessment as it leaves the program: the profile and the 80 report fields with their
// values, rated skills and comments. Plain values, read once from a file, so that documents,
// exports and comparisons never touch a database.

// A skill of a field that has a rating row in the file.
struct RatedSkill
{
    int rowId = 0;    // the skill's rowid in the questionnaire, and of its rating row
    QString question; // the key of the question that lists it
    int category = 0; // 1..9
    QString text;
    int rating = 0; // 0, 1 or 2; 0 too for a row never rated, as the field value counts it
    QString key;    // the skill's stable key; empty when the questionnaire knows no keys
    // The row holds a rating; a row never rated (rating 0 above) does not.
    bool rated = true;
    // The question that lists the skill was answered yes. The file keeps no other answer: a
    // question answered no and one never reached look the same.
    bool asked = true;

    // The rating as an export writes it: none for a skill never rated, and none for a skill
    // of a question not answered yes (a file of earlier builds holds 0 there), unless the file
    // holds a rating above 0 for it, which the field value counts.
    std::optional<int> givenRating() const
    {
        if (!rated || (!asked && rating == 0))
            return std::nullopt;
        return rating;
    }
};

// One report field. Its code, caption and level come from the report field table
// (cellText(num)).
struct FieldRecord
{
    int num = 0;     // 1..80
    int value = 0;   // the highest rating among its skills, as the report computes it
    QString comment; // lines separated by "\n"
    QVector<RatedSkill> skills;
};

struct ProfileRecord
{
    QString assessorSurname;
    QString assessorName;
    QString assessorPatronymic;
    QDate assessmentDate;
    QString childSurname;
    QString childName;
    QDate birthDate;
};

struct AssessmentRecord
{
    QString file;            // the assessment file's full path
    int revision = 0;        // the questionnaire revision of the file; 0 when unknown
    int programRevision = 0; // the program's; 0 when it knows no revisions
    ProfileRecord profile;
    QVector<FieldRecord> fields; // 80, in field order (fields[i].num == i + 1)
    // Ratings a new assessment took over from the one before it and the assessor has not checked
    // since, and the date of the assessment they came from; 0 when none remain.
    int carriedUnchecked = 0;
    QDate carriedFrom;

    // The count of points: the sum of the 80 values (0..160; a file changed by other means may
    // hold any value, and 80 of them need more than an int).
    qint64 points() const
    {
        qint64 sum = 0;
        for (const FieldRecord& field : fields)
            sum += field.value;
        return sum;
    }
};
