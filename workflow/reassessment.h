#pragma once

#include "assessmentrecord.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace CarriedRatings {
struct Mark;
}

// A new assessment of the same child, begun from the last one: the profile with a new date, the
// yes answers and every rating carried over, each carried rating marked until the assessor sets
// or confirms it. Comments are not carried: each assessment describes what was seen that time.

// What making the new assessment did.
struct ReassessmentResult
{
    QString path;           // the new file
    QDate from;             // the date of the assessment the ratings came from
    int carriedRatings = 0; // ratings carried, each marked as carried
    int carriedAnswers = 0; // questions answered yes in the new file
    // Ratings of the earlier file whose skills today's questionnaire no longer has: left behind.
    int retiredRatings = 0;
};

// The name proposed for the new assessment: "<Фамилия> <Имя> <дата>.tlv" in the folder of the
// file it starts from, with " (2)", " (3)"… when that name is taken; never an existing file.
QString reassessmentFileName(const QString& sourcePath, const QString& childSurname, const QString& childName,
                             const QDate& date);

// Makes targetPath a new assessment of the child of sourcePath: a copy of the template at
// templatePath, created exclusively (an existing file is never replaced), checked as every new
// file is; the profile of sourcePath with assessmentDate; the yes answers of sourcePath (a
// question with a carried rating counts as answered); every rating that sourcePath holds carried
// to its skill by key, through the questionnaire revisions, so that an older file's ratings
// land on today's skills, and each marked in CarriedRatings with the date of sourcePath. No
// comment is copied, and sourcePath is only read. Everything is written in one transaction; on
// any failure the new file is removed again and StoreError says why. Refused for a source
// without a stored profile, and for one of a later questionnaire than the program's.
ReassessmentResult createReassessment(const QString& contentPath, const QString& templatePath,
                                      const QString& sourcePath, const QString& targetPath,
                                      const QDate& assessmentDate,
                                      const QString& shortDateFormat = QStringLiteral("dd.MM.yyyy"));

// Fills record's count of carried ratings not looked at and the date they came from, from the
// marks of its file (record.file); leaves it as it is for a file without marks.
void addCarriedSummary(AssessmentRecord& record);

// The carried ratings of the assessment file at path not looked at since, by rating row; empty
// for a file that has none. Opens the file read-only; not a byte of it changes.
QVector<CarriedRatings::Mark> carriedRatings(const QString& path);
// Takes the marks of the rating rows given off in the file at path: the assessor set those
// ratings, confirmed one (a key on the focused skill) or a whole field. Gives how many were taken
// off; a row without a mark, and a file without the table, are left as they are.
int clearCarriedRatings(const QString& path, const QVector<int>& rows);

// What the rating view's line and the report document say of the carried ratings not looked at:
// their count and the earliest date they came from.
struct CarriedSummary
{
    int count = 0;
    QDate from;
};
CarriedSummary summarizeCarried(const QVector<CarriedRatings::Mark>& marks);
