/*
 * Builds a catalogue of ways to spoil a valid assessment file, each with the outcome expected of
 * the program that then opens it. An entry pairs a name and an Outcome with a function that takes
 * the path of an intact file and damages it in place; some entries add a second function that
 * inspects the file afterwards and returns an empty string when it is content. Building the lists
 * touches no file, so the work happens when an entry's function is called. Damage is done either
 * through SQL or on the raw bytes, and the journal cases freeze a database in the middle of a
 * write.
 */
#include "badassessmentfiles.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <climits>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <memory>
#include <stdexcept>

namespace BadAssessmentFiles {

namespace {

using Outcome = BadAssessmentFiles::Outcome;

// Throws when the file cannot be opened, so a missing file is not mistaken for an empty one by the
// comparisons made later.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Replaces the whole content. Empty bytes are valid input and leave a file of length zero, since
// the 0 bytes written equal the size asked for.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The same seed gives the same noise on each run, so a failure can be repeated. The array starts
// uninitialized because the loop sets every byte, to a value from 0 to 255.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// A text of one megabyte in UTF-8: words and blanks, no line break.
QString megabyteText()
{
    const QString word = QStringLiteral("длинное ");
    QString text;
    text.reserve((1 << 20) / 2);
    // The size is counted in UTF-8 bytes, not characters: the word has 8 characters but 15 bytes,
    // so one pass adds 15000 bytes. The loop stops after 70 passes with 1050000 bytes in 560000
    // characters, just over 1048576. The text holds no apostrophe, which lets the cases below put
    // it between SQL quotes as it is.
    while (text.toUtf8().size() < (1 << 20) - 15 * word.size())
        text += word.repeated(1000);
    return text;
}

// Reads the page size from the SQLite header, where bytes 16 and 17 hold it with the high byte
// first: 0x10 0x00 is 4096. The value 1 stands for 65536, which does not fit into two bytes. The
// array must hold at least 18 bytes.
int pageSizeOf(const QByteArray& file)
{
    const int size = (quint8(file.at(16)) << 8) | quint8(file.at(17));
    return size == 1 ? 65536 : size;
}

// Overwrites the root page of a table with noise: the kind of damage a bad disk leaves.
void damageRootPage(const QString& path, const QString& table)
{
    const int rootPage =
        TestDb::value(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
            .toInt();
    // A table that is not found gives 0, and so does a view, which has no page of its own. Page 1
    // carries the file header and the schema, so overwriting it would be another kind of damage.
    if (rootPage < 2)
        throw std::runtime_error("no root page for " + table.toStdString());
    QByteArray file = bytesOf(path);
    const int pageSize = pageSizeOf(file);
    // Pages are numbered from 1: root page 3 of a file with 4096-byte pages starts at byte 8192.
    // The noise is exactly one page long, so the file keeps its size and the header and schema
    // stay readable.
    file.replace((rootPage - 1) * pageSize, pageSize, randomBytes(pageSize, 7));
    writeBytes(path, file);
}

// Copies path (and a journal beside it) as they stand in the middle of a write, then lets
// the write roll back and puts the copies in place: the state a crash leaves behind.
void freezeMidWrite(const QString& path, const QStringList& setup, const QStringList& writes,
                    const QStringList& companions)
{
    const QString frozen = path + QStringLiteral(".frozen");
    {
        // The copies must be taken while this connection is open. A rollback removes the rollback
        // journal, and closing the last connection to a WAL database normally copies the WAL into
        // the file and deletes it.
        TestDb::Connection db(path);
        for (const QString& sql : setup + writes)
            db.exec(sql);
        // The empty suffix stands for the database itself. QFile::copy() does not overwrite, so a
        // leftover from an earlier run is removed first.
        for (const QString& suffix : QStringList{QString()} + companions) {
            QFile::remove(frozen + suffix);
            if (!QFile::copy(path + suffix, frozen + suffix))
                throw std::runtime_error("nothing to copy at " + (path + suffix).toStdString());
        }
        // The result is ignored on purpose of the WAL cases: they open no transaction, and there
        // this statement fails without changing anything.
        QSqlQuery(db.db()).exec(QStringLiteral("ROLLBACK"));
    }
    // Runs after the connection is closed, so SQLite no longer has a hand on the files being
    // replaced. QFile::rename() refuses an existing target, hence the remove before it.
    for (const QString& suffix : QStringList{QString()} + companions) {
        QFile::remove(path + suffix);
        QFile::rename(frozen + suffix, path + suffix);
    }
}

// The common entry for a file that must not open. Both kept flags are false, as a session that
// does not start stores neither a rating nor a comment.
Damage refused(const QString& name, std::function<void(const QString&)> apply)
{
    return {name, Outcome::Refused, false, false, std::move(apply)};
}

// The statements are captured by value because the function runs long after this call has
// returned.
Damage refusedSql(const QString& name, const QStringList& statements)
{
    return refused(name, [statements](const QString& path) { runSql(path, statements); });
}

// For SQL damage that leaves the file usable in some way. The two flags say whether a rating and a
// comment given in the session are expected to be stored; they default to true and are cleared
// where the row to update is gone.
Damage sql(const QString& name, Outcome outcome, const QStringList& statements, bool ratingKept = true,
           bool commentKept = true)
{
    return {name, outcome, ratingKept, commentKept,
            [statements](const QString& path) { TestDb::execAll(path, statements); }};
}

// Gives a list of one statement, ready for TestDb::execAll(). The data stay in place; only the
// name by which a query finds them changes.
QStringList renameColumn(const QString& table, const QString& column, const QString& to)
{
    return {QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, column, to)};
}

// Replaces a table by the one create makes (named T), its rows copied: the columns of the old
// table in selected go to the columns of T in into.
QStringList rebuilt(const QString& table, const QString& create, const QString& into, const QString& selected)
{
    // The order matters: the rows are copied while the old table exists, and the name is free for
    // T only after the drop. The columns of into and selected pair up by position, so "rowid,
    // Value" filled from "rowid, 1.0" keeps the row numbers and sets each value to 1.0.
    return {create, QStringLiteral("INSERT INTO T (%1) SELECT %2 FROM %3").arg(into, selected, table),
            QStringLiteral("DROP TABLE %1").arg(table),
            QStringLiteral("ALTER TABLE T RENAME TO %1").arg(table)};
}

// The bytes a file and its journal held when the damage was made, for what the session must
// keep of them.
struct Kept
{
    // Filled when the damage is applied and read by the check after the session. The two functions
    // share one object through a shared_ptr, since the check is built before there are bytes to
    // keep.
    QByteArray file;
    QByteArray journal;
};

// The placeholders take whole SQL expressions for the research date and the birth date, so callers
// bring their own quotes. That is what allows NULL, a bare number or a concatenation with char(27)
// in place of a date.
const QString Profile =
    QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, AsName, "
                   "AsBirthday) VALUES ('Петрова', 'Анна', 'Ивановна', %1, 'Сидоров', 'Петя', %2)");

} // namespace

// Outside a transaction SQLite commits each statement by itself, so what is run here is in the
// file and no hot journal stays behind, unless the list itself changes the journal mode.
void runSql(const QString& path, const QStringList& statements)
{
    TestDb::execAll(path, statements);
}

// Leaves path with a hot rollback journal beside it. A cache of one page makes SQLite write
// changed pages into the file before any commit; with a roomy cache they would wait in memory and
// the file would still be intact. BEGIN comes after setup, so setup is committed and only writes
// are cut off. The writes must touch enough pages to overflow the cache.
void cutOffMidWrite(const QString& path, const QStringList& setup, const QStringList& writes)
{
    freezeMidWrite(path,
                   QStringList{QStringLiteral("PRAGMA cache_size=1")} + setup +
                       QStringList{QStringLiteral("BEGIN")},
                   writes, {QStringLiteral("-journal")});
}

void writeSmallTemplate(const QString& path, int questions, int skillsPerQuestion)
{
    // CREATE TABLE would fail on a file that already has these tables.
    QFile::remove(path);
    QStringList statements = {
        QStringLiteral("CREATE TABLE Profile (ResSurname TEXT, ResName TEXT, ResPatronymic TEXT, "
                       "Research TEXT, AsSurname TEXT, AsName TEXT, AsBirthday TEXT)"),
        QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)"),
        QStringLiteral("CREATE TABLE User (Value INTEGER)"),
        QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, FieldComment TEXT)"),
        QStringLiteral("BEGIN")};
    // Counts on across the questions, so rating rows are numbered without gaps: with 2 skills per
    // question, question 1 has rows 1 and 2, and question 2 has rows 3 and 4. The question key is
    // the question's number as text.
    int skill = 0;
    for (int q = 1; q <= questions; ++q) {
        statements << QStringLiteral("INSERT INTO Yes (rowid, QUID, State) VALUES (%1, '%1', 0)").arg(q);
        for (int s = 0; s < skillsPerQuestion; ++s)
            statements << QStringLiteral("INSERT INTO User (rowid, Value) VALUES (%1, 0)").arg(++skill);
    }
    // The number of fields does not depend on the arguments: a file needs one row for each field
    // from 1 to 80 to be accepted, however few questions it has.
    for (int field = 1; field <= 80; ++field)
        statements << QStringLiteral("INSERT INTO Fields (rowid, FieldNum, FieldVal, FieldComment) "
                                     "VALUES (%1, %1, 0, '')")
                          .arg(field);
    // Closes the BEGIN that ends the list of tables. One transaction for all rows spares a commit,
    // with its wait for the disk, per insert.
    statements << QStringLiteral("COMMIT");
    TestDb::execAll(path, statements);
}

// Lists files whose stamp contradicts their rows or names no usable revision, each with a piece of
// the message that goes with it. The last case has revision 0 as well as another application id,
// yet its text speaks of another program, so the id has to be judged before the revision number.
QVector<LyingStamp> lyingStamps()
{
    const auto stamp = [](int revision) { return QStringLiteral("PRAGMA user_version = %1").arg(revision); };
    // Keeps the rows numbered 1 to rows and cuts the tail. The count comes out right only for a
    // table that has at least that many rows, numbered without gaps.
    const auto keepRows = [](int rows) {
        return QStringLiteral("DELETE FROM User WHERE rowid > %1").arg(rows);
    };
    const QString misfit = QStringLiteral("строки оценки ей не соответствуют");
    return {
        {QStringLiteral("stamped revision 1 over the rows of today's"), {stamp(1)}, true, misfit},
        {QStringLiteral("stamped revision 1 over 289 rows"), {keepRows(289), stamp(1)}, true, misfit},
        {QStringLiteral("stamped revision 2 over 282 rows"), {keepRows(282), stamp(2)}, true, misfit},
        {QStringLiteral("stamped revision 0"), {stamp(0)}, false, QStringLiteral("номер редакции")},
        {QStringLiteral("stamped revision -1"), {stamp(-1)}, false, QStringLiteral("номер редакции")},
        {QStringLiteral("another program's id over 282 rows"),
         {keepRows(282), QStringLiteral("PRAGMA application_id = 1179537998"), stamp(0)},
         false,
         QStringLiteral("другой программой")},
    };
}

// Returns the damages that work on any platform. Each function expects a fresh, intact file, as
// the damages are not meant to add up. The cases marked as working matter as much as the refused
// ones: they hold the checks back from turning away files that can still be used.
QVector<Damage> all()
{
    // Shared by the cases that need a long text. Their functions capture it by value, which for a
    // QString copies a reference and not the megabyte.
    const QString longText = megabyteText();
    QVector<Damage> damages;

    // ---- not an assessment file at all -------------------------------------------------
    damages << refused(QStringLiteral("missing file"), [](const QString& path) { QFile::remove(path); });
    damages << refused(QStringLiteral("a folder"), [](const QString& path) {
        QFile::remove(path);
        QDir().mkpath(path);
    });
    // SQLite takes a file of length zero for a new, empty database and opens it without an error,
    // so the refusal has to come from looking for the tables.
    damages << refused(QStringLiteral("empty file"), [](const QString& path) { writeBytes(path, {}); });
    damages << refused(QStringLiteral("random bytes"),
                       [](const QString& path) { writeBytes(path, randomBytes(65536, 1)); });
    // The SQLite header is 100 bytes long. It stays genuine here, so a test of the signature alone
    // passes and the damage shows only when pages are read.
    damages << refused(QStringLiteral("random bytes after an SQLite header"), [](const QString& path) {
        writeBytes(path, bytesOf(path).left(100) + randomBytes(16384, 2));
    });
    damages << refused(QStringLiteral("text file"), [](const QString& path) {
        writeBytes(path, QStringLiteral("Фамилия;Имя\nИванова;Анна\n").toUtf8());
    });
    damages << refused(QStringLiteral("truncated to the header"),
                       [](const QString& path) { writeBytes(path, bytesOf(path).left(100)); });
    // The first page holds the header and the start of the schema. The tables can therefore still
    // be listed, although the pages with their rows are gone.
    damages << refused(QStringLiteral("truncated to the first page"), [](const QString& path) {
        const QByteArray file = bytesOf(path);
        writeBytes(path, file.left(pageSizeOf(file)));
    });
    damages << refused(QStringLiteral("truncated to half"), [](const QString& path) {
        const QByteArray file = bytesOf(path);
        writeBytes(path, file.left(file.size() / 2));
    });
    // Leaves a length that is no multiple of the page size: with 4096-byte pages the last one
    // keeps 2048 bytes. The pages before it are whole, so a query that does not reach the end may
    // still succeed.
    damages << refused(QStringLiteral("truncated in the middle of a page"), [](const QString& path) {
        const QByteArray file = bytesOf(path);
        writeBytes(path, file.left(file.size() - pageSizeOf(file) / 2));
    });
    damages << refused(QStringLiteral("damaged page of User"),
                       [](const QString& path) { damageRootPage(path, QStringLiteral("User")); });
    damages << refused(QStringLiteral("damaged page of Fields"),
                       [](const QString& path) { damageRootPage(path, QStringLiteral("Fields")); });

    // ---- an SQLite file of another shape ---------------------------------------------
    for (const QString& table : {QStringLiteral("Profile"), QStringLiteral("Yes"), QStringLiteral("User"),
                                 QStringLiteral("Fields")}) {
        // Each table gets a case of its own, so the absence of one is noticed even when the other
        // three are in order.
        damages << refused(QStringLiteral("missing table %1").arg(table), [table](const QString& path) {
            TestDb::execAll(path, {QStringLiteral("DROP TABLE %1").arg(table)});
        });
    }
    // VACUUM rebuilds the file without the pages the drops have freed, leaving a valid database
    // with nothing of these tables in it. It cannot run inside a transaction.
    damages << refused(QStringLiteral("no tables at all"), [](const QString& path) {
        TestDb::execAll(path, {QStringLiteral("DROP TABLE Profile"), QStringLiteral("DROP TABLE Yes"),
                               QStringLiteral("DROP TABLE User"), QStringLiteral("DROP TABLE Fields"),
                               QStringLiteral("VACUUM")});
    });
    // Each entry is table, column and new name. The number of columns and their data stay as they
    // were, so a check that only counts columns would miss the change.
    const QList<QStringList> renamed = {
        {QStringLiteral("Profile"), QStringLiteral("AsBirthday"), QStringLiteral("BirthDate")},
        {QStringLiteral("Yes"), QStringLiteral("State"), QStringLiteral("Answer")},
        {QStringLiteral("Yes"), QStringLiteral("QUID"), QStringLiteral("QuestionKey")},
        {QStringLiteral("User"), QStringLiteral("Value"), QStringLiteral("Rating")},
        {QStringLiteral("Fields"), QStringLiteral("FieldNum"), QStringLiteral("Num")},
        {QStringLiteral("Fields"), QStringLiteral("FieldVal"), QStringLiteral("Val")},
        {QStringLiteral("Fields"), QStringLiteral("FieldComment"), QStringLiteral("Comment")}};
    for (const QStringList& r : renamed) {
        damages << refused(
            QStringLiteral("column %1.%2 named %3").arg(r[0], r[1], r[2]),
            [r](const QString& path) { TestDb::execAll(path, renameColumn(r[0], r[1], r[2])); });
    }
    // Additions that do not alter how the known columns are read or written are accepted, unlike
    // the views, triggers and indexes that follow.
    damages << sql(QStringLiteral("extra tables and columns"), Outcome::Works,
                   {QStringLiteral("CREATE TABLE Notes (Text TEXT)"),
                    QStringLiteral("ALTER TABLE User ADD COLUMN Remark TEXT DEFAULT 'x'"),
                    QStringLiteral("ALTER TABLE Fields ADD COLUMN Extra BLOB")});

    // ---- a schema that acts by itself ------------------------------------------------
    // Each of these let the old check through and then lost or mixed up records.
    damages << refusedSql(QStringLiteral("Fields is a view"),
                          {QStringLiteral("ALTER TABLE Fields RENAME TO FieldsData"),
                           QStringLiteral("CREATE VIEW Fields AS SELECT * FROM FieldsData")});
    // The trigger sits on one table and does its harm in another: storing a single rating would
    // empty Fields, and all comments with it.
    damages << refusedSql(QStringLiteral("trigger deleting every Fields row on a rating"),
                          {QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON User "
                                          "BEGIN DELETE FROM Fields; END")});
    // Storing one comment turns 80 rows into 160, the next one 160 into 320. The inserts do not
    // fire the trigger again, because it waits for updates.
    damages << refusedSql(QStringLiteral("trigger doubling the Fields rows on every comment"),
                          {QStringLiteral("CREATE TRIGGER grow AFTER UPDATE OF FieldComment ON Fields "
                                          "BEGIN INSERT INTO Fields SELECT * FROM Fields; END")});
    // Updates on this view report no error but run only SELECT 1, so the rating is lost silently.
    // Reading works as usual, since the view passes on the row numbers and values of the real
    // table.
    damages << refusedSql(QStringLiteral("User a view whose INSTEAD OF trigger drops every rating"),
                          {QStringLiteral("ALTER TABLE User RENAME TO UserData"),
                           QStringLiteral("CREATE VIEW User AS SELECT rowid AS rowid, Value FROM UserData"),
                           QStringLiteral("CREATE TRIGGER dropRating INSTEAD OF UPDATE ON User "
                                          "BEGIN SELECT 1; END")});
    // The subquery yields a single row, so the join returns the same rows as the table. It has to
    // count to 300000 first, which makes a plain read slow without giving a wrong result.
    damages << refusedSql(
        QStringLiteral("Fields a view with a costly subquery"),
        {QStringLiteral("ALTER TABLE Fields RENAME TO FieldsData"),
         QStringLiteral("CREATE VIEW Fields AS SELECT FieldsData.* FROM FieldsData, "
                        "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
                        "SELECT count(*) FROM c)")});
    damages << refusedSql(QStringLiteral("an index the program does not make"),
                          {QStringLiteral("CREATE INDEX byComment ON Fields (FieldComment)")});
    // The values survive under their old numbers in Id, but such a table has no rowid, and a
    // statement that addresses a rating by rowid fails.
    damages << refusedSql(
        QStringLiteral("User WITHOUT ROWID"),
        rebuilt(QStringLiteral("User"),
                QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Value INTEGER) WITHOUT ROWID"),
                QStringLiteral("Id, Value"), QStringLiteral("rowid, Value")));
    damages << refusedSql(
        QStringLiteral("Fields WITHOUT ROWID"),
        rebuilt(QStringLiteral("Fields"),
                QStringLiteral("CREATE TABLE T (FieldNum INTEGER PRIMARY KEY, FieldVal INTEGER, "
                               "FieldComment TEXT) WITHOUT ROWID"),
                QStringLiteral("FieldNum, FieldVal, FieldComment"),
                QStringLiteral("FieldNum, FieldVal, FieldComment")));
    // A declared column of this name hides SQLite's own row number. It is not a key here, so
    // nothing keeps its values unique, although right after the copy they equal the old row
    // numbers.
    damages << refusedSql(QStringLiteral("User with a column named rowid"),
                          rebuilt(QStringLiteral("User"),
                                  QStringLiteral("CREATE TABLE T (rowid INTEGER, Value INTEGER)"),
                                  QStringLiteral("rowid, Value"), QStringLiteral("rowid, Value")));

    // ---- the profile -------------------------------------------------------------------
    damages << sql(QStringLiteral("profile without a row"), Outcome::Works, {});
    // Both rows are valid and name the same two days, one as 01.02.2024 and one as 2024-02-01.
    // Only their number is wrong, as it leaves open which row is the profile.
    damages << refusedSql(QStringLiteral("profile with two rows"),
                          {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                           Profile.arg(QStringLiteral("'2024-02-01'"), QStringLiteral("'2019-04-03'"))});
    // The save updates the row it read: the dates come back in the one form written now.
    damages << Damage{
        QStringLiteral("profile in rowid 7"),
        Outcome::Works,
        true,
        true,
        [](const QString& path) {
            runSql(path, {Profile.arg(QStringLiteral("'2024-02-01'"), QStringLiteral("'2019-04-03'")),
                          QStringLiteral("UPDATE Profile SET rowid = 7")});
        },
        [](const QString& path) {
            // A save that inserted a row would give a count of 2, and one that wrote to another
            // row number would leave 2024-02-01 in row 7. Passing needs one row and the rewritten
            // date together.
            const int rows = TestDb::value(path, QStringLiteral("SELECT count(*) FROM Profile")).toInt();
            const QString research =
                TestDb::value(path, QStringLiteral("SELECT Research FROM Profile WHERE rowid = 7"))
                    .toString();
            return rows == 1 && research == QLatin1String("01.02.2024")
                       ? QString()
                       : QStringLiteral("%1 profile rows, rowid 7 holds '%2'").arg(rows).arg(research);
        }};
    damages << sql(QStringLiteral("profile dates of an English machine"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'1 Feb 2024'"), QStringLiteral("'4/3/19'"))});
    damages << sql(QStringLiteral("profile dates written elsewhere (yyyy-MM-dd)"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'2024-02-01'"), QStringLiteral("'2019-04-03'"))});
    // The form is right but the day is not: February 2024 has 29 days. A check of the pattern
    // alone would let it through.
    damages << refused(QStringLiteral("research date that does not exist"), [](const QString& path) {
        TestDb::execAll(path, {Profile.arg(QStringLiteral("'31.02.2024'"), QStringLiteral("'03.04.2019'"))});
    });
    // Dates are plausible from 1900 to next year; a negative year would be exported as no date.
    damages << refusedSql(QStringLiteral("birth date with a negative year"),
                          {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'01.03.-0005'"))});
    damages << refusedSql(QStringLiteral("research date before 1900"),
                          {Profile.arg(QStringLiteral("'01.01.1500'"), QStringLiteral("'03.04.2019'"))});
    // SQL builds the escape character, so the file holds the real control byte followed by a valid
    // date. Searching for a date inside the text would accept it; the whole text has to be one.
    damages << refusedSql(
        QStringLiteral("research date with a terminal escape sequence"),
        {Profile.arg(QStringLiteral("char(27) || '[2J' || '01.02.2024'"), QStringLiteral("'03.04.2019'"))});
    // A profile row must have its dates. That differs from a profile without a row and from names
    // that are NULL, both of which are accepted.
    damages << refused(QStringLiteral("birth date NULL"), [](const QString& path) {
        TestDb::execAll(path, {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("NULL"))});
    });
    // The number is not quoted. SQLite turns it into the text 45123 in a column declared as TEXT
    // and keeps it a number in a column without a type; it is no date in either case.
    damages << refused(QStringLiteral("birth date a number"), [](const QString& path) {
        TestDb::execAll(path, {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("45123"))});
    });
    damages << refused(QStringLiteral("research date of a megabyte"), [longText](const QString& path) {
        TestDb::execAll(path,
                        {Profile.arg(QStringLiteral("'%1'").arg(longText), QStringLiteral("'03.04.2019'"))});
    });
    // The insert has a fixed surname, so the long one is put in by a second statement. Names have
    // no form to check, which is why this length is accepted while a date of the same length is
    // not.
    damages << sql(QStringLiteral("surname of a megabyte"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                    QStringLiteral("UPDATE Profile SET ResSurname = '%1'").arg(longText)});
    damages << sql(QStringLiteral("profile texts NULL"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                    QStringLiteral("UPDATE Profile SET ResSurname = NULL, AsName = NULL")});

    // ---- values: NULLs, texts, numbers out of range --------------------------------
    damages << sql(QStringLiteral("ratings NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE User SET Value = NULL")});
    damages << sql(QStringLiteral("yes states NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET State = NULL")});
    damages << sql(QStringLiteral("field values and comments NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = NULL, FieldComment = NULL")});
    // Values and comments may be NULL, but a row without a number belongs to no field.
    damages << refusedSql(QStringLiteral("field numbers NULL"),
                          {QStringLiteral("UPDATE Fields SET FieldNum = NULL")});
    // A column declared INTEGER does not stop this: SQLite keeps a text it cannot convert as text.
    damages << refusedSql(QStringLiteral("ratings as text"),
                          {QStringLiteral("UPDATE User SET Value = 'усвоено'")});
    damages << refusedSql(QStringLiteral("ratings as blobs"),
                          {QStringLiteral("UPDATE User SET Value = x'0102'")});
    // SQLite keeps 1.5 as a REAL even in an INTEGER column, because converting it would lose the
    // fraction.
    damages << refusedSql(QStringLiteral("ratings as reals"),
                          {QStringLiteral("UPDATE User SET Value = 1.5")});
    // One wrong row among valid ones: looking at the first rating, or at a sample, is not enough.
    damages << refusedSql(QStringLiteral("one REAL rating 2.7"),
                          {QStringLiteral("UPDATE User SET Value = 2.7 WHERE rowid = 3")});
    // In a column without a declared type, 1.0 stays a REAL: a whole number all the same.
    damages << sql(QStringLiteral("ratings as whole reals"), Outcome::Works,
                   rebuilt(QStringLiteral("User"), QStringLiteral("CREATE TABLE T (Value)"),
                           QStringLiteral("rowid, Value"), QStringLiteral("rowid, 1.0")));
    // The one case in this list that expects Outcome::Errors: the file is not refused, and a
    // rating and a comment are still to be stored.
    damages << sql(QStringLiteral("yes states as text"), Outcome::Errors,
                   {QStringLiteral("UPDATE Yes SET State = 'да'")}, true, true);
    // The report writes every field's value before it reads them back.
    damages << sql(QStringLiteral("field values as text"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = 'много'")});
    damages << refusedSql(QStringLiteral("field numbers as text"),
                          {QStringLiteral("UPDATE Fields SET FieldNum = 'поле ' || FieldNum")});
    // Even rows get 3 and odd rows get -1, the nearest whole numbers on either side of the ratings
    // 0 to 2.
    damages << refusedSql(
        QStringLiteral("ratings 3 and -1"),
        {QStringLiteral("UPDATE User SET Value = CASE rowid % 2 WHEN 0 THEN 3 ELSE -1 END")});
    damages << refusedSql(QStringLiteral("ratings at the integer limits"),
                          {QStringLiteral("UPDATE User SET Value = CASE rowid % 2 WHEN 0 THEN %1 ELSE %2 END")
                               .arg(INT_MAX)
                               .arg(INT_MIN)});
    // This is 2 to the power of 40, whose low 32 bits are all zero. Cut down to an int it would
    // read as 0, a valid rating, so the range has to be checked on the full 64-bit value.
    damages << refusedSql(QStringLiteral("ratings beyond 32 bits"),
                          {QStringLiteral("UPDATE User SET Value = 1099511627776")});
    damages << sql(QStringLiteral("field values 7 and -3"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = CASE rowid % 2 WHEN 0 THEN 7 ELSE -3 END")});
    damages << sql(QStringLiteral("field values at the integer limits"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = CASE rowid % 2 WHEN 0 THEN %1 ELSE %2 END")
                        .arg(INT_MAX)
                        .arg(INT_MIN)});
    // There are still 80 different numbers, but they run from 101 to 180, so counting rows and
    // looking for duplicates does not reveal it.
    damages << refusedSql(QStringLiteral("field numbers where no field reaches"),
                          {QStringLiteral("UPDATE Fields SET FieldNum = FieldNum + 100")});

    // ---- rows missing or too many ----------------------------------------------------
    // Every field 1 to 80 has exactly one row: the report and the comments find a field by
    // its number.
    damages << refusedSql(QStringLiteral("Fields empty"), {QStringLiteral("DELETE FROM Fields")});
    // Fields 1 to 40 are complete and the upper half is missing.
    damages << refusedSql(QStringLiteral("Fields with 40 rows"),
                          {QStringLiteral("DELETE FROM Fields WHERE FieldNum > 40")});
    damages << refusedSql(QStringLiteral("Fields with 79 rows, field 1 missing"),
                          {QStringLiteral("DELETE FROM Fields WHERE FieldNum = 1")});
    // The 80 required rows are all present; the extra one alone is the reason to refuse.
    damages << refusedSql(
        QStringLiteral("Fields with 81 rows"),
        {QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) VALUES (81, 2, '')")});
    // The count is still 80, but field 1 has two rows and field 2 has none.
    damages << refusedSql(QStringLiteral("a FieldNum twice"),
                          {QStringLiteral("UPDATE Fields SET FieldNum = 1 WHERE FieldNum = 2")});
    // The rows grow from 80 to 160, then to 320, and the last statement adds 80 more for 400.
    // Fields 1 to 80 end up with four rows each, and numbers 81 to 160 appear once, because the
    // last insert reads only the original rows.
    damages << refusedSql(QStringLiteral("Fields with 400 rows"),
                          {QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                          "SELECT FieldNum, 2, 'копия' FROM Fields"),
                           QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                          "SELECT FieldNum, 1, 'копия' FROM Fields"),
                           QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                          "SELECT FieldNum + 80, 1, '' FROM Fields WHERE rowid <= 80")});
    // CREATE TABLE AS numbers the rows anew in the order of the query, so row 1 now holds field
    // 80. The file works only if fields are looked up by FieldNum and not by row number.
    damages << sql(QStringLiteral("Fields in reverse order"), Outcome::Works,
                   {QStringLiteral("CREATE TABLE F2 AS SELECT * FROM Fields ORDER BY FieldNum DESC"),
                    QStringLiteral("DROP TABLE Fields"), QStringLiteral("ALTER TABLE F2 RENAME TO Fields")});
    // Missing answers are no reason to refuse, in contrast to missing Fields rows.
    damages << sql(QStringLiteral("Yes empty"), Outcome::Works, {QStringLiteral("DELETE FROM Yes")});
    // Ratings of skills without a row are shown but cannot be stored: the assessor is told.
    {
        // The rating flag is false because an update finds no row to change; comments live in
        // Fields and are still stored.
        Damage noRatings = sql(QStringLiteral("User empty"), Outcome::Works,
                               {QStringLiteral("DELETE FROM User")}, false, true);
        noRatings.openWarning = QStringLiteral("нет строк оценки");
        damages << noRatings;
        // The rows and their values are all there, but none has a number the program asks for, so
        // the effect equals an empty table. The large shift keeps the new numbers clear of the old
        // ones: SQLite checks uniqueness row by row, and a shift by 1 would collide with the next
        // row.
        Damage shifted =
            sql(QStringLiteral("User rows of another questionnaire (rowids shifted)"), Outcome::Works,
                {QStringLiteral("UPDATE User SET rowid = rowid + 100000")}, false, true);
        shifted.openWarning = QStringLiteral("нет строк оценки");
        damages << shifted;
    }
    damages << sql(QStringLiteral("every question answered yes"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET State = 1")});

    // ---- long texts --------------------------------------------------------------------
    damages << sql(
        QStringLiteral("comment of a megabyte"), Outcome::Works,
        {QStringLiteral("UPDATE Fields SET FieldComment = '%1' WHERE FieldNum = 1").arg(longText)});
    // The key of one question only, so the rest of the table stays ordinary.
    damages << sql(QStringLiteral("question key of a megabyte"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET QUID = '%1' WHERE rowid = 2").arg(longText)});
    // The letter after char(0) shows whether the whole text is carried: code that treats it as a C
    // string would stop at the first letter.
    damages << sql(QStringLiteral("comment with control characters"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldComment = 'а' || char(0) || 'б' || char(13) || "
                                   "char(27) || '[31m' WHERE FieldNum = 1")});

    // ---- journals ----------------------------------------------------------------------
    // The program never uses WAL: a WAL journal beside a file is another program's, and
    // opening the file would play it into the file.
    damages << refusedSql(QStringLiteral("file in WAL mode"), {QStringLiteral("PRAGMA journal_mode=WAL")});
    damages << refused(
        QStringLiteral("WAL with a commit not yet copied into the file"), [](const QString& path) {
            // No BEGIN is given, so the update commits on its own. Automatic checkpoints are off,
            // and the copy is taken before the connection closes, so the commit exists only in the
            // WAL. Opening the file without its journal would show the old comment.
            freezeMidWrite(
                path,
                {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA wal_autocheckpoint=0"),
                 QStringLiteral("UPDATE Fields SET FieldComment = 'из журнала' WHERE FieldNum = 2")},
                {}, {QStringLiteral("-wal")});
        });
    damages << refused(QStringLiteral("foreign WAL journal beside the file"), [](const QString& path) {
        const QString other = path + QStringLiteral(".other");
        QFile::copy(path, other);
        // The journal is made from a copy, so its page size and layout fit the file it is put
        // beside. That file itself was never switched to WAL, so its header gives no hint and the
        // journal has to be noticed by its name.
        freezeMidWrite(other,
                       {QStringLiteral("PRAGMA journal_mode=WAL"),
                        QStringLiteral("PRAGMA wal_autocheckpoint=0"),
                        QStringLiteral("UPDATE Fields SET FieldComment = 'чужой ребёнок'")},
                       {}, {QStringLiteral("-wal")});
        QFile::rename(other + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        QFile::remove(other);
    });

    // A hot journal is played back, after the file and the journal are kept as they were.
    const auto keptBeforeRecovery = [](std::shared_ptr<Kept> kept) {
        return [kept](const QString& path) {
            const QString copy = path + QStringLiteral(".before-recovery");
            // The journal's copy carries its suffix after the new ending:
            // .before-recovery-journal. If either copy is missing, bytesOf() throws instead of
            // returning this message.
            if (bytesOf(copy) != kept->file || bytesOf(copy + QStringLiteral("-journal")) != kept->journal)
                return QStringLiteral("the copies beside the file are not the file and journal as they were");
            // SQLite deletes a rollback journal once it has been played back, so one that is still
            // there was not used.
            if (QFileInfo::exists(path + QStringLiteral("-journal")))
                return QStringLiteral("the journal was not played back");
            return QString();
        };
    };
    {
        auto kept = std::make_shared<Kept>();
        Damage crash{
            QStringLiteral("hot journal of a write cut off by a crash"),
            Outcome::Works,
            true,
            true,
            [kept](const QString& path) {
                // 600 random bytes become 1200 hexadecimal digits per comment. Over 80 fields that
                // is about 96000 bytes, far more than the one-page cache holds, so part of the
                // write reaches the file before it is cut off. The length of 1200 also marks these
                // comments for the check below.
                cutOffMidWrite(path, {},
                               {QStringLiteral("UPDATE User SET Value = 2"),
                                QStringLiteral("UPDATE Fields SET FieldComment = hex(randomblob(600))")});
                // Read right after the damage, before a session can play the journal back.
                kept->file = bytesOf(path);
                kept->journal = bytesOf(path + QStringLiteral("-journal"));
            },
            [kept, verifyCopies = keptBeforeRecovery(kept)](const QString& path) {
                // Only the session's own rating is 2; the cut-off write left nothing.
                const int rated =
                    TestDb::value(path, QStringLiteral("SELECT count(*) FROM User WHERE Value = 2")).toInt();
                const int noise =
                    TestDb::value(
                        path, QStringLiteral("SELECT count(*) FROM Fields WHERE length(FieldComment) = 1200"))
                        .toInt();
                // If the rollback had failed, many ratings would be 2 or some comments would be
                // 1200 digits long. A count of 0 ratings is wrong as well: the session's own
                // rating would then be lost.
                if (rated != 1 || noise != 0)
                    return QStringLiteral("the cut-off write shows: %1 ratings of 2, %2 noise comments")
                        .arg(rated)
                        .arg(noise);
                return verifyCopies(path);
            },
            QStringLiteral("восстановлен")};
        damages << crash;
    }
    {
        // Copied from another child's file: played back it would bring that child's comments in.
        auto kept = std::make_shared<Kept>();
        damages << Damage{
            QStringLiteral("foreign hot journal beside the file"),
            Outcome::Works,
            true,
            true,
            [kept](const QString& path) {
                const QString other = path + QStringLiteral(".other");
                QFile::copy(path, other);
                // Committed first, so these comments are the old content that the journal of the
                // next write preserves. Playing that journal back into path would restore them
                // there.
                runSql(other, {QStringLiteral("UPDATE Fields SET FieldComment = 'чужой ребёнок'")});
                cutOffMidWrite(other, {},
                               {QStringLiteral("UPDATE Fields SET FieldComment = hex(randomblob(600))")});
                // Only the journal moves over; the database it belongs to is removed. The copy had
                // the same layout, so the journal's pages fit the file.
                QFile::rename(other + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
                QFile::remove(other);
                kept->file = bytesOf(path);
                kept->journal = bytesOf(path + QStringLiteral("-journal"));
            },
            keptBeforeRecovery(kept),
            QStringLiteral("восстановлен")};
    }
    return damages;
}

// Damages made of things that are not regular files. They need named pipes and symbolic links, so
// on other platforms the list is empty.
QVector<Damage> specialFiles()
{
    QVector<Damage> damages;
#ifdef Q_OS_UNIX
    // Puts the name of the file where %1 stands, in the same folder: for child.tlv, "%1-journal"
    // gives child.tlv-journal and ".~lock.%1#" gives .~lock.child.tlv#.
    const auto beside = [](const QString& path, const QString& name) {
        return QFileInfo(path).dir().filePath(name.arg(QFileInfo(path).fileName()));
    };
    const auto pipeAt = [](const QString& path) {
        // mkfifo() fails if the name is taken, so nothing may exist there beforehand. Failing
        // aloud matters: without the pipe the case would test an intact file.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            throw std::runtime_error("cannot make a named pipe at " + path.toStdString());
    };
    // QFile::link() takes the target first and the name of the link second, the reverse of this
    // function's parameters.
    const auto linkAt = [](const QString& path, const QString& target) {
        if (!QFile::link(target, path))
            throw std::runtime_error("cannot link " + path.toStdString());
    };
    // Opening a pipe for reading normally blocks until somebody writes to it. A program that opens
    // the journal before looking at its type would hang here instead of refusing.
    damages << refused(QStringLiteral("journal a named pipe"), [beside, pipeAt](const QString& path) {
        pipeAt(beside(path, QStringLiteral("%1-journal")));
    });
    // The device never reports an end, so reading or copying the journal whole would not finish.
    damages << refused(QStringLiteral("journal a link to a device"), [beside, linkAt](const QString& path) {
        linkAt(beside(path, QStringLiteral("%1-journal")), QStringLiteral("/dev/zero"));
    });
    // Played back, another child's journal would bring that child's comments in.
    damages << refused(
        QStringLiteral("journal a link to another file's hot journal"),
        [beside, linkAt](const QString& path) {
            // Unlike the case with a moved journal, the other file and its journal stay where they
            // are, since the link needs its target.
            const QString other = path + QStringLiteral(".other");
            QFile::copy(path, other);
            runSql(other, {QStringLiteral("UPDATE Fields SET FieldComment = 'чужой ребёнок'")});
            cutOffMidWrite(other, {}, {QStringLiteral("UPDATE Fields SET FieldComment = 'чужое'")});
            linkAt(beside(path, QStringLiteral("%1-journal")), other + QStringLiteral("-journal"));
        });
    damages << refused(QStringLiteral("WAL journal a named pipe"), [beside, pipeAt](const QString& path) {
        pipeAt(beside(path, QStringLiteral("%1-wal")));
    });
    // A lock that is not the program's own names nobody: the file opens, and the lock is replaced.
    const auto lockReplaced = [beside](const QString& path) {
        // No lock at all passes too, as the session may have removed its own. isFile() follows
        // links, so a link to a plain file has to be excluded separately.
        const QFileInfo lock(beside(path, QStringLiteral(".~lock.%1#")));
        return !lock.exists() || (lock.isFile() && !lock.isSymLink())
                   ? QString()
                   : QStringLiteral("the lock beside the file is still not a plain file");
    };
    // The kept flags are true: a lock that cannot be read must not stop the session from storing a
    // rating and a comment.
    damages << Damage{
        QStringLiteral("lock a named pipe"),
        Outcome::Works,
        true,
        true,
        [beside, pipeAt](const QString& path) { pipeAt(beside(path, QStringLiteral(".~lock.%1#"))); },
        lockReplaced};
    damages << Damage{QStringLiteral("lock a link to an endless device"),
                      Outcome::Works,
                      true,
                      true,
                      [beside, linkAt](const QString& path) {
                          linkAt(beside(path, QStringLiteral(".~lock.%1#")), QStringLiteral("/dev/zero"));
                      },
                      lockReplaced};
#endif
    return damages;
}

// Turns the name of a case into a plain file name: "column Yes.State named Answer" becomes
// column-yes-state-named-answer. A run of other characters becomes one hyphen, so "ratings 3 and
// -1" gives ratings-3-and-1. Names that differ only in case or punctuation would share a stem, so
// new cases need names that differ in letters or digits.
QString fileStem(const Damage& damage)
{
    QString stem = damage.name.toLower();
    stem.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return stem;
}

} // namespace BadAssessmentFiles
