#pragma once

// Small questionnaires made inside a test: a content database and its template with
// exactly the questions, skills, links and stored answers a case needs, written into
// the program's folder as Talvenor.db and Template.dat.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct FixtureQuestion
{
    QString QUID;
    QString Statement;
    QString Question;
    QString Next;
    QString NoJump;
    QString Previous;
};

struct FixtureSkill
{
    qint64 rowid = 0;
    QString QUID;
    int FieldNum = 0;
    int Skill = 0;
    QString Text;
    int Level = 1;
};

class FixtureQuestionnaire
{
public:
    // A question; its statement and wording name its key unless given.
    FixtureQuestionnaire& question(const QString& quid, const QString& next, const QString& noJump,
                                   const QString& previous, const QString& statement = {});
    // A skill row; its rowid is one past the last one unless given, its text names both.
    FixtureQuestionnaire& skill(const QString& quid, int fieldNum, int category, const QString& text = {},
                                qint64 rowid = 0);

    // Template rows to leave out, to model a template that does not match its questionnaire.
    QSet<QString> withoutYes;
    QSet<int> withoutFields;
    // Rating rows missing from a file, as in a file made for another version of the
    // questionnaire: the template has them (a template without them is refused), and
    // writeLaterValues takes them out of a file made from it.
    QSet<qint64> withoutUser;
    // Answers already stored in the template (and so in every file made from it).
    QSet<QString> answeredYes;
    QMap<qint64, QVariant> storedValues;
    QMap<int, QString> storedComments;
    // Ratings another program writes into a file while it is open: values a file being opened
    // may not hold, so the template holds 0 for them (see writeLaterValues).
    QMap<qint64, QVariant> laterValues;
    // The FieldVal every Fields row of the template starts with.
    int initialFieldVal = 0;

    QVector<FixtureQuestion> questions;
    QVector<FixtureSkill> skills;

    void writeContent(const QString& path) const;
    void writeTemplate(const QString& path) const;
    // Both files into a folder, under the names the program looks for.
    void writeInto(const QString& folder) const;
    // Writes laterValues into an assessment file made from the template, and takes the rating
    // rows of withoutUser out of it.
    void writeLaterValues(const QString& assessmentFile) const;
};

// Three questions "1" -> "2" -> "3" by next, "1" -> "3" by no; "3" ends both ways. Question 1
// lists skills 1 and 2 of field 12 (categories 1, 2), question 2 skill 3 of field 20, question 3
// skill 4 of field 30.
FixtureQuestionnaire chainFixture();

// The questionnaire the report tests share. Questions 1а, 1б, 1в (next and no lead on, 1в ends
// both ways). Question 1а is small enough for the rating view (fields 1, 2, 3, 7 and 80); 1б
// and 1в hold fields 5 and 6 with 60 skills each, whose ratings 2 lie beyond the 50th, in the
// category that would come first if the rows were sorted by category instead of rowid. Field 3
// has skills without rating rows, field 7 a rating no strip exists for (7), field 4 no skills
// at all. Every FieldVal of the template starts at 2, so a field the report does not write
// shows. The rating 7 is a later value: a file holding it is refused at open.
FixtureQuestionnaire reportFixture();
// The field values the report computes for it (every other field: 0), and their sum; without
// the later value, field 7 is 0.
QMap<int, int> reportFixtureValues(bool laterValuesWritten = true);
int reportFixturePoints(bool laterValuesWritten = true);

// Copies the shipped Talvenor.db and Template.dat from the build into folder; throws when
// they are not built.
void copyShippedDataFiles(const QString& folder);

namespace FixtureDb {

// Records every insert and update of the four assessment tables in a table WriteLog
// (one row per changed row: table name and rowid), so a test can see writes that
// leave values as they were.
void recordWrites(const QString& dbPath);
QStringList writes(const QString& dbPath);

} // namespace FixtureDb
