#pragma once

#include "dbconnection.h"

#include <QString>

class ContentStore;
class DbQuery;

// Decides whether a file from anywhere may serve as an assessment file, before the program
// connects it. The file must be what the template makes: the four plain tables Profile, Yes,
// User and Fields with their columns (further plain tables and columns are left alone), no
// triggers, views, indexes or tables without rowid; one Fields row for each field 1 to 80,
// at most one profile row, ratings 0, 1 or 2 and readable dates. Files in WAL mode, or with
// a WAL journal beside them, are another program's: the program never uses WAL.
//
// A write cut off by a crash leaves a hot journal that SQLite plays back at the next open.
// Such a journal may also have been copied from another file, and playing it back would mix
// two children's records; so before it is played back the file and the journal are copied,
// as they were, beside the file, and the assessor is told where the copies lie.
//
// A check for reading only changes nothing in the folder: it refuses a file with a journal
// to play back (the window recovers such a file) and needs no right to write.
class AssessmentFileCheck
{
public:
    using Access = DbConnection::Access;

    // content, when given and connected, names a skill whose stored rating is refused.
    AssessmentFileCheck(const QString& path, const QString& shortDateFormat, ContentStore* content = nullptr,
                        Access access = Access::ReadWrite);

    // Runs the checks; true when the file may be used. Changes nothing in the file, except that
    // a check for writing rolls an interrupted write back after the copies are made.
    bool run();

    // Why the file cannot be used, in a sentence that names it; empty when it can.
    QString problem() const { return m_problem; }
    // Where the file and its journal were kept before an interrupted write was rolled back;
    // empty when nothing was rolled back.
    QString recoveryCopy() const { return m_recoveryCopy; }
    QString recoveryJournalCopy() const { return m_recoveryJournalCopy; }
    // Tells the assessor that the file was recovered and where the copies lie; empty when
    // nothing was rolled back.
    QString recoveryNotice() const;

    // The names the copies of path get: "<file>.before-recovery" and the same name with
    // "-journal", under which SQLite finds the journal again if the copy is ever opened. A
    // number follows when earlier copies lie there already.
    static QString recoveryCopyName(const QString& path, int attempt);

private:
    QString accessProblem() const;
    QString foreignJournalProblem() const;
    QString recoverInterruptedWrite();
    QString contentsProblem();
    QString schemaProblem(DbQuery& query) const;
    QString rowsProblem(DbQuery& query);
    QString ratingsProblem(DbQuery& query);
    QString datesProblem(DbQuery& query) const;
    QString skillName(int rowId);

    QString m_path;
    QString m_shown;
    QString m_shortDateFormat;
    ContentStore* m_content;
    Access m_access;
    QString m_problem;
    QString m_recoveryCopy;
    QString m_recoveryJournalCopy;
};
