/*
 * Loads the questionnaire's revisions and uses them to tell which revision an assessment file
 * belongs to and how its ratings carry over. read() fetches the skills of the current and earlier
 * revisions and the merged keys, and add() indexes rows by key for rowOf(). readFileStamp()
 * collects the numbers that identify() judges, and carriedRating() follows a key back to an
 * earlier revision's rows. A revision or row of 0 means none was found.
 */
#include "questionnairerevisions.h"

#include "contentstore.h"
#include "dbconnection.h"
#include "dbquery.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool hasTable(DbQuery& query, const QString& table)
{
    query.open(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?"),
               {table});
    return query.integer(0, QStringLiteral("n")) > 0;
}

// A read keeps only the first fetch batch of rows: the skills come as one row of JSON.
QVector<RevisionSkill> skillsFromJson(const QString& json)
{
    QVector<RevisionSkill> skills;
    for (const QJsonValue& value : QJsonDocument::fromJson(json.toUtf8()).array()) {
        // The positions must match the json_array() calls in read(): row, key, QUID, FieldNum,
        // skill, text. Text that is not a JSON array gives no skills, and an element of the wrong
        // type becomes 0 or an empty string.
        const QJsonArray row = value.toArray();
        skills.append({row.at(0).toInt(), row.at(1).toString(), row.at(2).toString(), row.at(3).toInt(),
                       row.at(4).toInt(), row.at(5).toString()});
    }
    return skills;
}

} // namespace

FileStamp readFileStamp(DbConnection& connection)
{
    DbQuery query(connection);
    FileStamp stamp;
    query.open(QStringLiteral("PRAGMA application_id"), {});
    stamp.applicationId = query.integer(0, QStringLiteral("application_id"));
    query.open(QStringLiteral("PRAGMA user_version"), {});
    stamp.userVersion = query.integer(0, QStringLiteral("user_version"));
    query.open(QStringLiteral("SELECT count(*) AS n FROM User"), {});
    stamp.userRows = query.integer(0, QStringLiteral("n"));
    return stamp;
}

// The count must match exactly: 282 rows give 1 and 289 give 2, while 283 gives 0, which
// identify() treats as unknown.
int revisionOfUnstampedFile(int userRows)
{
    switch (userRows) {
    case 282:
        return 1;
    case 289:
        return 2;
    default:
        return 0;
    }
}

int rowsOfPublishedRevision(int revision)
{
    // Inverts revisionOfUnstampedFile() by trying its counts: 2 finds 289, while 3 finds nothing
    // and gives 0. A count added to the switch has to be added here too.
    for (int rows : {282, 289})
        if (revisionOfUnstampedFile(rows) == revision)
            return rows;
    return 0;
}

QuestionnaireRevisions QuestionnaireRevisions::read(ContentStore& content)
{
    QuestionnaireRevisions revisions;
    DbQuery query(content.connection());
    if (!hasTable(query, QStringLiteral("QuestionnaireRevision")))
        return revisions;
    query.open(QStringLiteral("SELECT Revision FROM QuestionnaireRevision"), {});
    const int current = query.integer(0, QStringLiteral("Revision"));
    // A table without rows reads as 0, so it ends here like a missing table, with no revisions
    // loaded.
    if (current < 1)
        return revisions;
    query.open(QStringLiteral("SELECT json_group_array(json_array(rowid, Key, QUID, FieldNum, Skill, Text)) "
                              "AS skills FROM (SELECT rowid, * FROM Skills ORDER BY rowid)"),
               {});
    // The current skills are added before the merges are read, because the test on retired keys
    // looks them up with rowOf().
    revisions.add(current, skillsFromJson(query.text(0, QStringLiteral("skills"))));
    if (hasTable(query, QStringLiteral("RevisionSkills"))) {
        // With current at 3 this asks for revisions 1 and 2. A revision without rows yields an
        // empty array and is left out.
        for (int revision = 1; revision < current; ++revision) {
            query.open(
                QStringLiteral("SELECT json_group_array(json_array(Row, Key, QUID, FieldNum, Skill, "
                               "Text)) AS skills FROM (SELECT * FROM RevisionSkills WHERE Revision = ? "
                               "ORDER BY Row)"),
                {revision});
            const QVector<RevisionSkill> skills = skillsFromJson(query.text(0, QStringLiteral("skills")));
            if (!skills.isEmpty())
                revisions.add(revision, skills);
        }
    }
    if (hasTable(query, QStringLiteral("MergedKeys"))) {
        query.open(QStringLiteral("SELECT json_group_array(json_array(Key, IntoKey)) AS merges FROM "
                                  "(SELECT * FROM MergedKeys ORDER BY rowid)"),
                   {});
        for (const QJsonValue& value :
             QJsonDocument::fromJson(query.text(0, QStringLiteral("merges")).toUtf8()).array()) {
            // A key the questionnaire still has is never merged away: its own rating stands.
            const QString retired = value.toArray().at(0).toString();
            if (revisions.rowOf(current, retired) == 0)
                revisions.addMerge(retired, value.toArray().at(1).toString());
        }
    }
    revisions.setCurrent(current);
    return revisions;
}

void QuestionnaireRevisions::add(int revision, const QVector<RevisionSkill>& skills)
{
    m_skills.insert(revision, skills);
    // Adding a revision again replaces its index. If a key occurs twice, the later row wins.
    QHash<QString, int>& rows = m_rows[revision];
    rows.clear();
    for (const RevisionSkill& skill : skills)
        rows.insert(skill.key, skill.row);
}

int QuestionnaireRevisions::rowOf(int revision, const QString& key) const
{
    return key.isEmpty() ? 0 : m_rows.value(revision).value(key, 0);
}

// Rows that the earlier revision lacks are skipped, so valueOfRow is never called with 0. If the
// key's own row is rated 2 and a merged key's row 3, the result is 3; with no rating at all it is
// empty.
std::optional<int>
QuestionnaireRevisions::carriedRating(int fromRevision, const QString& key,
                                      const std::function<std::optional<int>(int row)>& valueOfRow) const
{
    std::optional<int> rating;
    const QStringList keys = QStringList{key} + keysMergedInto(key);
    for (const QString& source : keys) {
        const int row = rowOf(fromRevision, source);
        if (row > 0)
            rating = higherRating(rating, valueOfRow(row));
    }
    return rating;
}

std::optional<int> higherRating(std::optional<int> a, std::optional<int> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return qMax(*a, *b);
}

FileRevision QuestionnaireRevisions::identify(const FileStamp& stamp) const
{
    FileRevision result;
    result.stamped = stamp.stamped();
    result.foreign = !result.stamped && stamp.applicationId != 0;
    // The two flags above need only the stamp, so they are set even when known() is false.
    if (!known())
        return result;
    // A file another program stamped as its own is not told by its row count: it is no
    // assessment file of an earlier build that happens to have as many rows.
    result.revision = result.stamped   ? qMax(stamp.userVersion, 0)
                      : result.foreign ? 0
                                       : revisionOfUnstampedFile(stamp.userRows);
    // Zero is tested first. With current at 3, revision 4 is newer, 3 is current, and 2 is older
    // if knows() accepts it, otherwise unknown. A negative user_version was raised to 0 and so is
    // unknown too.
    if (result.revision == 0)
        result.kind = FileRevision::Kind::Unknown;
    else if (result.revision == m_current)
        result.kind = FileRevision::Kind::Current;
    else if (result.revision > m_current)
        result.kind = FileRevision::Kind::Newer;
    else if (knows(result.revision))
        result.kind = FileRevision::Kind::Older;
    else
        result.kind = FileRevision::Kind::Unknown;
    return result;
}

QString revisionName(int revision)
{
    return QStringLiteral("вопросник %1").arg(revision);
}
