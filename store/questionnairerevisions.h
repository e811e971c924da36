#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class ContentStore;
class DbConnection;

// Every assessment file carries this number as SQLite's application id (bytes 68 to 71 of
// the file, big-endian: "TLVN"), and its questionnaire revision as the user version.
constexpr qint32 AssessmentApplicationId = 0x544C564E;

// A skill as one revision of the questionnaire lists it: the row its rating takes in a file of
// that revision, its stable key and what it meant there.
struct RevisionSkill
{
    int row = 0;
    QString key;
    QString quid;
    int fieldNum = 0;
    int category = 0;
    QString text;
};

// What an assessment file's header and rows say about its questionnaire.
struct FileStamp
{
    qint32 applicationId = 0;
    int userVersion = 0;
    int userRows = 0;

    bool stamped() const { return applicationId == AssessmentApplicationId; }
};

// Reads the stamp of the file a connection holds. Only reads.
FileStamp readFileStamp(DbConnection& connection);

// Files made before files were stamped: the first questionnaire had 282 skills, the second 289.
// Any other count gives 0, a questionnaire unknown.
int revisionOfUnstampedFile(int userRows);
// The rating rows of a published revision (282 for the first, 289 for the second); 0 for one
// that is no earlier revision yet, whose count no file tells.
int rowsOfPublishedRevision(int revision);

// Which questionnaire revision a file was made with, against the program's.
struct FileRevision
{
    enum class Kind {
        Current, // the program's own revision, or a program that knows no revisions
        Older,   // an earlier revision the program knows: read through its row-to-key map
        Newer,   // a later revision than the program's: update the program
        Unknown, // an unstamped file of neither known row count, one stamped with no revision
                 // (0 or less), or one another program stamped as its own
    };
    Kind kind = Kind::Current;
    int revision = 0; // 0 when unknown
    bool stamped = false;
    bool foreign = false; // stamped by another program (its application id)
};

// The revisions the content database knows: its own (the current skills with their keys) and,
// for each earlier revision, the skills of every row. A content database without them (made by
// hand, or by an older build) knows no revision: every file then counts as current.
class QuestionnaireRevisions
{
public:
    static QuestionnaireRevisions read(ContentStore& content);

    bool known() const { return m_current > 0; }
    int current() const { return m_current; }
    bool knows(int revision) const { return m_skills.contains(revision); }
    // The skills of a known revision by row; empty for one it does not know.
    QVector<RevisionSkill> skills(int revision) const { return m_skills.value(revision); }
    // The row a key takes in a known revision; 0 when that revision has no such skill.
    int rowOf(int revision, const QString& key) const;

    FileRevision identify(const FileStamp& stamp) const;

    // The retired keys whose ratings key takes over: two skills of one field that a later
    // revision made one (the content database's MergedKeys).
    QStringList keysMergedInto(const QString& key) const { return m_mergedInto.value(key); }
    // The rating a skill of the current questionnaire takes from a file of an earlier revision:
    // the higher of the ratings held there under its own key and under every key merged into it,
    // by higherRating(); no value when none of those rows holds one. valueOfRow gives the value a
    // row of that file holds (none: never rated).
    std::optional<int> carriedRating(int fromRevision, const QString& key,
                                     const std::function<std::optional<int>(int row)>& valueOfRow) const;

    // For tests and tools that make their own questionnaires.
    void add(int revision, const QVector<RevisionSkill>& skills);
    void setCurrent(int revision) { m_current = revision; }
    void addMerge(const QString& retiredKey, const QString& intoKey) { m_mergedInto[intoKey] << retiredKey; }

private:
    int m_current = 0;
    QMap<int, QVector<RevisionSkill>> m_skills;
    QHash<int, QHash<QString, int>> m_rows;
    QHash<QString, QStringList> m_mergedInto;
};

// Two ratings that land on one skill when their keys merge: the higher wins, and a rating set
// (even 0) wins over none, so a merge never lowers what the report cell showed.
std::optional<int> higherRating(std::optional<int> a, std::optional<int> b);

// "вопросник 2" as the window and the command line name a revision.
QString revisionName(int revision);
