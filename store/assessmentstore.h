#pragma once

#include "dbconnection.h"
#include "dbquery.h"
#include "records.h"

#include <QMap>
#include <QSet>
#include <QVector>
#include <optional>

class ContentStore;

// One assessment file (a copy of the template): profile, yes answers, ratings and
// field comments. Every statement takes effect at once; rows other than the profile
// are only ever updated.
class AssessmentStore
{
public:
    // A read walks at most the first 80 rows: the 80 report fields.
    static constexpr int ReadLimit = 80;

    using Access = DbConnection::Access;

    AssessmentStore();

    // Connects the file named by path; the parameter list reads
    // "DriverID=SQLite", "Database=<path>". Read-only, every write is refused by the engine.
    void connect(const QString& path, Access access = Access::ReadWrite);
    void disconnect();
    bool isConnected() const { return dbUserConn.isOpen(); }
    bool isReadOnly() const { return dbUserConn.access() == Access::ReadOnly; }
    QString path() const { return dbUserConn.databasePath(); }
    // How long a statement waits for a lock another program holds on the file.
    void setBusyTimeoutMs(int ms) { dbUserConn.setBusyTimeoutMs(ms); }
    // The connection itself, for tests and tools that run statements of their own on it.
    DbConnection& connection() { return dbUserConn; }

    // What SQLite's full integrity check ("PRAGMA integrity_check") finds wrong in the connected
    // file, one finding a line (at most the first 80); empty when the file is sound. Only reads.
    QStringList integrityFindings();

    // The profile row; later updates go to the row read here (or inserted), whatever its rowid.
    std::optional<ProfileRow> readProfile();
    void insertProfile(const ProfileRow& profile);
    // Updates the row read or inserted last; 0 when there is none.
    int updateProfile(const ProfileRow& profile);

    void setYes(const QString& quid);
    int yesState(const QString& quid);
    // The keys of the questions answered yes. The file keeps no other answer: a question
    // answered no and one never reached both hold 0.
    QSet<QString> answeredYes();

    // A rating row as stored. The template leaves every row without a value until the
    // assessor sets the rating: such a row reads as 0 and is not rated.
    struct StoredRating
    {
        int value = 0;
        bool rated = false;
    };
    // The rating row of a skill; nullopt when the file has no row for it.
    std::optional<StoredRating> readRating(int rowId);
    // Its value, a row without one read as 0; nullopt when the file has no row for it.
    std::optional<int> readValue(int rowId);
    void setValue(int rowId, int value);
    // One rating to put back as it was: a value, or none (the row reads as never rated).
    struct ValueWrite
    {
        int rowId = 0;
        std::optional<int> value;
    };
    // Writes every value in one transaction: all of them or, on a failure, none.
    void setValues(const QVector<ValueWrite>& writes);
    // Sets value in each of the rows that holds none yet, in one transaction, and leaves a row
    // that holds a value as it is; gives the rows it set, in the order given.
    QVector<int> setValueWhereUnrated(const QVector<int>& rowIds, int value);
    // The rowids of the rating rows that hold a value. Files made before rows were left
    // empty hold 0 in every row never rated: there every row counts.
    QSet<int> ratedRowIds();
    // How many of the questionnaire's skills have no rating row in the file: their ratings
    // are shown but cannot be stored.
    int skillsWithoutRatingRow(const QVector<int>& skillRowIds);
    int skillsWithoutRatingRow(ContentStore& content);
    // How many rating rows belong to no skill of the list: rows of another questionnaire.
    int ratingRowsWithoutSkill(const QVector<int>& skillRowIds);

    // The stored comment of a field; empty when the field has no row or no comment.
    QString readFieldComment(int fieldNum);
    void setFieldComment(int fieldNum, const QString& comment);
    void setFieldVal(int fieldNum, int value);
    // The stored value of each field, keyed by its FieldNum (1 to 80), whatever the order of
    // the rows in the file.
    QMap<int, int> readFieldValues();

private:
    DbConnection dbUserConn;
    DbQuery dbUserPQuery;
    DbQuery dbUserYQuery;
    DbQuery dbUserUQuery;
    DbQuery dbUserFQuery;
    std::optional<qint64> m_profileRowId;
};
