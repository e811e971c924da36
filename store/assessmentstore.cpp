/*
 * Reads and writes one assessment file through a single SQLite connection shared by four queries,
 * one for each of the tables Profile, Yes, User and Fields. A file has to be connected before
 * anything is read or written. Apart from the insert into Profile, writes are updates, so they
 * rely on the rows of the other tables already being there. The rowid of the profile row is
 * remembered between calls and ties a later update to the row last read or inserted. Writes of
 * several ratings run in one transaction, so they take effect together or not at all.
 */
#include "assessmentstore.h"

#include "contentstore.h"
#include "storeerror.h"

#include <QSet>

#include <climits>

namespace {

// readProfile picks these by index, so the order must stay in step with the fields it fills.
const QStringList ProfileColumns = {QStringLiteral("ResSurname"),    QStringLiteral("ResName"),
                                    QStringLiteral("ResPatronymic"), QStringLiteral("Research"),
                                    QStringLiteral("AsSurname"),     QStringLiteral("AsName"),
                                    QStringLiteral("AsBirthday")};

// The order must match the placeholders of both the INSERT and the UPDATE on Profile; swapping two
// entries would store values in the wrong columns without an error.
QVariantList profileValues(const ProfileRow& p)
{
    return {p.ResSurname, p.ResName, p.ResPatronymic, p.Research, p.AsSurname, p.AsName, p.AsBirthday};
}

} // namespace

// The queries are built on dbUserConn, so the class must declare it before them: members are
// initialised in order of declaration.
AssessmentStore::AssessmentStore()
    : dbUserConn(DbConnection::uniqueName(QStringLiteral("dbUserConn")), DbConnection::Access::ReadWrite,
                 ReadLimit),
      dbUserPQuery(dbUserConn), dbUserYQuery(dbUserConn), dbUserUQuery(dbUserConn), dbUserFQuery(dbUserConn)
{
}

void AssessmentStore::connect(const QString& path, Access access)
{
    disconnect();
    dbUserConn.setAccess(access);
    // The remembered rowid belongs to the file connected before; kept, it could let updateProfile
    // change an unrelated row in the new one.
    m_profileRowId.reset();
    dbUserConn.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    dbUserConn.open();
}

// The queries are closed before the connection, because a statement still open can keep SQLite
// from closing the database.
void AssessmentStore::disconnect()
{
    dbUserPQuery.close();
    dbUserYQuery.close();
    dbUserUQuery.close();
    dbUserFQuery.close();
    dbUserConn.close();
}

QStringList AssessmentStore::integrityFindings()
{
    // A query of its own: the check must not drop what the other statements keep.
    DbQuery query(dbUserConn);
    query.open(QStringLiteral("PRAGMA integrity_check"), {});
    QStringList findings;
    for (int i = 0; i < query.rowCount(); ++i) {
        const QString line = query.text(i, QStringLiteral("integrity_check"));
        // SQLite answers a sound database with the single row "ok", so an empty list means that
        // nothing was found.
        if (line != QLatin1String("ok"))
            findings.append(line);
    }
    return findings;
}

std::optional<ProfileRow> AssessmentStore::readProfile()
{
    // The rowid is not part of *, so it is selected by name, under an alias that can be read back.
    dbUserPQuery.open(QStringLiteral("SELECT rowid AS ProfileRowId, * FROM Profile"), {});
    if (dbUserPQuery.rowCount() == 0) {
        // Without a profile row, updateProfile has no target and returns 0 until insertProfile
        // supplies one.
        m_profileRowId.reset();
        return std::nullopt;
    }
    m_profileRowId = dbUserPQuery.text(0, QStringLiteral("ProfileRowId")).toLongLong();
    ProfileRow p;
    p.ResSurname = dbUserPQuery.text(0, ProfileColumns[0]);
    p.ResName = dbUserPQuery.text(0, ProfileColumns[1]);
    p.ResPatronymic = dbUserPQuery.text(0, ProfileColumns[2]);
    p.Research = dbUserPQuery.text(0, ProfileColumns[3]);
    p.AsSurname = dbUserPQuery.text(0, ProfileColumns[4]);
    p.AsName = dbUserPQuery.text(0, ProfileColumns[5]);
    p.AsBirthday = dbUserPQuery.text(0, ProfileColumns[6]);
    return p;
}

void AssessmentStore::insertProfile(const ProfileRow& profile)
{
    dbUserPQuery.execute(QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, "
                                        "Research, AsSurname, AsName, AsBirthday) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         profileValues(profile));
    // last_insert_rowid() is kept per connection, so this must run on the same connection and
    // before any other insert.
    dbUserPQuery.open(QStringLiteral("SELECT last_insert_rowid() AS ProfileRowId"), {});
    m_profileRowId = dbUserPQuery.text(0, QStringLiteral("ProfileRowId")).toLongLong();
}

int AssessmentStore::updateProfile(const ProfileRow& profile)
{
    if (!m_profileRowId)
        return 0;
    QVariantList values = profileValues(profile);
    // The rowid goes last, to fill the eighth placeholder, the one in the WHERE clause.
    values.append(*m_profileRowId);
    return dbUserPQuery.execute(QStringLiteral("UPDATE Profile SET ResSurname = ?, ResName = ?, "
                                               "ResPatronymic = ?, Research = ?, AsSurname = ?, "
                                               "AsName = ?, AsBirthday = ? WHERE rowid = ?"),
                                values);
}

// Changes nothing when Yes has no row for quid; no row is added.
void AssessmentStore::setYes(const QString& quid)
{
    dbUserYQuery.execute(QStringLiteral("UPDATE Yes SET State = 1 WHERE QUID = ?"), {quid});
}

int AssessmentStore::yesState(const QString& quid)
{
    dbUserYQuery.open(QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {quid});
    return dbUserYQuery.integer(0, QStringLiteral("State"));
}

// The keys are joined with character 31 instead of the default comma, so a key that contains a
// comma stays whole.
QSet<QString> AssessmentStore::answeredYes()
{
    // One row holding every key: a read keeps only the first 80 rows.
    dbUserYQuery.open(QStringLiteral("SELECT group_concat(QUID, char(31)) AS list FROM Yes WHERE State = 1"),
                      {});
    QSet<QString> keys;
    for (const QString& quid :
         dbUserYQuery.text(0, QStringLiteral("list")).split(QChar(31), Qt::SkipEmptyParts))
        keys.insert(quid);
    return keys;
}

// Tells three cases apart: no row gives nullopt, a row with NULL gives 0 and false, and a stored 0
// gives 0 and true.
std::optional<AssessmentStore::StoredRating> AssessmentStore::readRating(int rowId)
{
    dbUserUQuery.open(QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId});
    if (dbUserUQuery.rowCount() == 0)
        return std::nullopt;
    // A row without a value reads as 0.
    return StoredRating{dbUserUQuery.integer(0, QStringLiteral("Value")),
                        !dbUserUQuery.isNull(0, QStringLiteral("Value"))};
}

// Here a NULL rating and a stored 0 both come back as 0; callers that must tell them apart need
// readRating.
std::optional<int> AssessmentStore::readValue(int rowId)
{
    if (const std::optional<StoredRating> rating = readRating(rowId))
        return rating->value;
    return std::nullopt;
}

QSet<int> AssessmentStore::ratedRowIds()
{
    // One row holding every rowid: a read keeps only the first 80 rows.
    dbUserUQuery.open(
        QStringLiteral("SELECT group_concat(rowid) AS RowIds FROM User WHERE Value IS NOT NULL"), {});
    const QString list = dbUserUQuery.text(0, QStringLiteral("RowIds"));
    QSet<int> rated;
    for (const QStringView id : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong rowId = id.toLongLong(&ok);
        // SQLite rowids have 64 bits; one beyond INT_MAX would turn into a different id when
        // narrowed, so it is left out.
        if (ok && rowId >= 1 && rowId <= INT_MAX)
            rated.insert(int(rowId));
    }
    return rated;
}

void AssessmentStore::setValue(int rowId, int value)
{
    dbUserUQuery.execute(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {value, rowId});
}

namespace {

// Runs work inside one write transaction on connection: committed when it returns, rolled back
// when it throws.
template <typename Work> void inTransaction(DbConnection& connection, Work&& work)
{
    DbQuery query(connection);
    // IMMEDIATE takes the write lock at once, so a busy file fails before any work is done. It
    // stands outside the try because a failed BEGIN leaves nothing to roll back. SQLite does not
    // nest BEGIN, so work must not start a transaction itself.
    query.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
    try {
        work();
        // Inside the try, so that a failed COMMIT is rolled back too and leaves no transaction
        // open.
        query.execute(QStringLiteral("COMMIT"), {});
    } catch (...) {
        try {
            // An error from ROLLBACK is dropped, so that the caller gets the exception that
            // stopped the work.
            query.execute(QStringLiteral("ROLLBACK"), {});
        } catch (...) {
        }
        throw;
    }
}

} // namespace

// A write without a value stores NULL, which makes the skill unrated again. When a row id occurs
// twice, the later write wins.
void AssessmentStore::setValues(const QVector<ValueWrite>& writes)
{
    if (writes.isEmpty())
        return;
    inTransaction(dbUserConn, [this, &writes] {
        for (const ValueWrite& write : writes)
            dbUserUQuery.execute(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                                 {write.value ? QVariant(*write.value) : QVariant(), write.rowId});
    });
}

// Returns just the rows this call changed. With row 4 rated and row 5 not, {4, 5, 5} gives {5}:
// the second 5 already finds a value.
QVector<int> AssessmentStore::setValueWhereUnrated(const QVector<int>& rowIds, int value)
{
    QVector<int> set;
    if (rowIds.isEmpty())
        return set;
    inTransaction(dbUserConn, [this, &rowIds, value, &set] {
        for (int rowId : rowIds)
            if (dbUserUQuery.execute(
                    QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ? AND Value IS NULL"),
                    {value, rowId}) > 0)
                set.append(rowId);
    });
    return set;
}

// Counts skills with no row in User at all; a row whose Value is NULL counts as present. With
// skills 1, 2, 3 and rows 1 and 3 the result is 1.
int AssessmentStore::skillsWithoutRatingRow(const QVector<int>& skillRowIds)
{
    // One row holding every rowid: a read keeps only the first 80 rows.
    dbUserUQuery.open(QStringLiteral("SELECT group_concat(rowid) AS RowIds FROM User"), {});
    const QString list = dbUserUQuery.text(0, QStringLiteral("RowIds"));
    QSet<qint64> rated;
    for (const QStringView id : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        rated.insert(id.toLongLong());
    int missing = 0;
    for (int rowId : skillRowIds) {
        if (!rated.contains(rowId))
            ++missing;
    }
    return missing;
}

int AssessmentStore::skillsWithoutRatingRow(ContentStore& content)
{
    // Without connected content there are no skills to compare, so 0 here does not show that the
    // rows are complete.
    if (!content.isConnected())
        return 0;
    return skillsWithoutRatingRow(content.allSkillRowIds());
}

// The reverse comparison: with skills 1 and 2 and User rows 1, 2 and 7 the result is 1, for row 7.
int AssessmentStore::ratingRowsWithoutSkill(const QVector<int>& skillRowIds)
{
    dbUserUQuery.open(QStringLiteral("SELECT group_concat(rowid) AS RowIds FROM User"), {});
    const QString list = dbUserUQuery.text(0, QStringLiteral("RowIds"));
    const QSet<qint64> skills(skillRowIds.cbegin(), skillRowIds.cend());
    int extra = 0;
    for (const QStringView id : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!skills.contains(id.toLongLong()))
            ++extra;
    }
    return extra;
}

QString AssessmentStore::readFieldComment(int fieldNum)
{
    dbUserFQuery.open(QStringLiteral("SELECT * FROM Fields WHERE FieldNum = ?"), {fieldNum});
    return dbUserFQuery.text(0, QStringLiteral("FieldComment"));
}

void AssessmentStore::setFieldComment(int fieldNum, const QString& comment)
{
    dbUserFQuery.execute(QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = ?"),
                         {comment, fieldNum});
}

void AssessmentStore::setFieldVal(int fieldNum, int value)
{
    dbUserFQuery.execute(QStringLiteral("UPDATE Fields SET FieldVal = ? WHERE FieldNum = ?"),
                         {value, fieldNum});
}

// The query admits integer field numbers from 1 to 80 only, so text or stray numbers never become
// keys. If a number occurs twice, the row read later replaces the earlier one in the map.
QMap<int, int> AssessmentStore::readFieldValues()
{
    dbUserFQuery.open(
        QStringLiteral("SELECT FieldNum, FieldVal FROM Fields WHERE typeof(FieldNum) = 'integer' "
                       "AND FieldNum BETWEEN 1 AND 80 ORDER BY FieldNum"),
        {});
    QMap<int, int> values;
    for (int i = 0; i < dbUserFQuery.rowCount(); ++i)
        values.insert(dbUserFQuery.integer(i, QStringLiteral("FieldNum")),
                      dbUserFQuery.integer(i, QStringLiteral("FieldVal")));
    return values;
}
