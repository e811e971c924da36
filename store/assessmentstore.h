#pragma once

#include "dbconnection.h"
#include "dbquery.h"
#include "records.h"

#include <QVector>
#include <optional>

// One assessment file (a copy of the template): profile, yes answers, ratings and
// field comments. Every statement takes effect at once; rows other than the profile
// are only ever updated.
class AssessmentStore
{
public:
    // A read walks at most the first 80 rows: the 80 report fields.
    static constexpr int ReadLimit = 80;

    AssessmentStore();

    // Connects the file named by path; the parameter list reads
    // "DriverID=SQLite", "Database=<path>".
    void connect(const QString& path);
    void disconnect();
    bool isConnected() const { return dbUserConn.isOpen(); }
    QString path() const { return dbUserConn.databasePath(); }

    // Tells why a file cannot serve as an assessment file, in a sentence for the user,
    // or gives an empty text when it can. Reads the file through a separate read-only
    // connection and changes nothing in it.
    static QString problemWith(const QString& path, const QString& shortDateFormat);

    std::optional<ProfileRow> readProfile();
    void insertProfile(const ProfileRow& profile);
    int updateProfile(const ProfileRow& profile);

    void setYes(const QString& quid);
    int yesState(const QString& quid);

    std::optional<int> readValue(int rowId);
    void setValue(int rowId, int value);

    // The stored comment of a field; empty when the field has no row or no comment.
    QString readFieldComment(int fieldNum);
    void setFieldComment(int fieldNum, const QString& comment);
    void setFieldVal(int fieldNum, int value);
    QVector<int> readFieldVals();

    DbConnection dbUserConn;
    DbQuery dbUserPQuery;
    DbQuery dbUserYQuery;
    DbQuery dbUserUQuery;
    DbQuery dbUserFQuery;
};
