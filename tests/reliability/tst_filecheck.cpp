// The check an assessment file from anywhere passes before the program uses it: a schema that
// acts by itself, rows the program cannot find by their keys, ratings it would have to guess,
// journals of other programs or other files. A refused file is named and left untouched; a
// hot journal is played back only after the file and the journal are kept beside it.

#include "assessmentfilecheck.h"
#include "assessmentstore.h"
#include "badassessmentfiles.h"
#include "contentstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using BadAssessmentFiles::runSql;

namespace {

// Handed to every check in this class. The profile rows written below use it too, except in the
// "English dates" row, where dates in other forms must still pass.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike. Tests that need the file to exist must assert that the result is not empty.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are included and the list is sorted by name, so two listings of one folder can be
// compared with QCOMPARE to show that nothing was added or removed.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// First column of the first row, or an invalid QVariant when opening or running the statement
// fails. The connection is read-write, so reading a file with a hot journal beside it makes SQLite
// roll that journal back.
QVariant scalar(const QString& path, const QString& sql)
{
    const QString name = QStringLiteral("filecheck-read");
    QVariant result;
    {
        // The inner block ends the life of the handle and the query before removeDatabase, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                result = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The values go in by position, one for each of the seven columns. The row keeps no fixed rowid,
// so running the statement twice gives two profiles.
const QString Profile =
    QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', '01.02.2024', 'd', 'e', '03.04.2019')");

// A table of the template replaced by the one create makes (named T), filled by insert.
QStringList rebuilt(const QString& table, const QString& create, const QString& insert)
{
    // The order matters: insert reads the old table, so the drop comes after it, and the rename
    // comes last because the name is taken until then.
    return {create, insert, QStringLiteral("DROP TABLE %1").arg(table),
            QStringLiteral("ALTER TABLE T RENAME TO %1").arg(table)};
}

// The mask drops the file type bits and keeps the permission bits, so a plain owner-only file
// gives 0600. A failed stat gives -1, which equals no mode, so a missing file fails the
// comparison.
int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Each test damages a copy of the template and runs the check on it. Tests that compare a folder
// listing or count recovery copies make a folder of their own, because m_dir fills up with the
// files of the other tests.
class TestFileCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised before use, so the first copy is child1.tlv. It keeps counting over all data rows,
    // because QFile::copy refuses to overwrite an existing file.
    int m_serial = 0;

    // Stops the whole run with qFatal when the copy fails: QVERIFY returns without a value and so
    // cannot be used in a function that returns a QString.
    QString templateCopy()
    {
        const QString path = m_dir.filePath(QStringLiteral("child%1.tlv").arg(++m_serial));
        if (!QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path))
            qFatal("cannot copy Template.dat; build the talvenor_data target");
        return path;
    }

private slots:
    // The baseline for the other tests: since the untouched template passes, a refusal of a
    // changed copy comes from the change.
    void shippedTemplatePasses()
    {
        AssessmentFileCheck check(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), DateFormat);
        QVERIFY2(check.run(), qPrintable(check.problem()));
    }

    // Each row holds the statements run on a fresh copy and a part of the message expected. Rows
    // with an empty refusal matter as much as the others: they mark what the check must not be too
    // strict about.
    void schemaAndRows_data()
    {
        QTest::addColumn<QStringList>("statements");
        // Words of the refusal; empty: the file passes.
        QTest::addColumn<QString>("refusal");

        // The schema: nothing that runs, sorts or hides by itself.
        QTest::newRow("trigger") << QStringList{QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON User "
                                                               "BEGIN DELETE FROM Fields; END")}
                                 << "триггер «wipe»";
        // The view takes over the table's name, so a SELECT from Fields still works and only the
        // kind of the object gives it away.
        QTest::newRow("Fields a view")
            << QStringList{QStringLiteral("ALTER TABLE Fields RENAME TO FieldsData"),
                           QStringLiteral("CREATE VIEW Fields AS SELECT * FROM FieldsData")}
            << "Fields — не таблица, а представление";
        // The trigger body does nothing, so an UPDATE of a rating would succeed without storing
        // it. The words expected are about User not being a table, not about the trigger.
        QTest::newRow("view with an INSTEAD OF trigger")
            << QStringList{QStringLiteral("ALTER TABLE User RENAME TO UserData"),
                           QStringLiteral("CREATE VIEW User AS SELECT rowid AS rowid, Value FROM UserData"),
                           QStringLiteral(
                               "CREATE TRIGGER dropRating INSTEAD OF UPDATE ON User BEGIN SELECT 1; END")}
            << "User — не таблица";
        QTest::newRow("a further view")
            << QStringList{QStringLiteral("CREATE VIEW Summary AS SELECT * FROM Fields")}
            << "представление (view) «Summary»";
        QTest::newRow("index") << QStringList{QStringLiteral(
                                      "CREATE INDEX byComment ON Fields (FieldComment)")}
                               << "индекс «byComment»";
        // No CREATE INDEX is needed here: SQLite makes sqlite_autoindex_Notes_1 by itself for the
        // UNIQUE constraint. A further table without such a constraint passes, as a later row
        // shows.
        QTest::newRow("unique constraint of a further table")
            << QStringList{QStringLiteral("CREATE TABLE Notes (Key TEXT UNIQUE)")}
            << "индекс «sqlite_autoindex_Notes_1»";
        // Id takes over the old rowids, so the data is the same, but such a table has no rowid to
        // find a rating by.
        QTest::newRow("User WITHOUT ROWID")
            << rebuilt(QStringLiteral("User"),
                       QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Value INTEGER) WITHOUT ROWID"),
                       QStringLiteral("INSERT INTO T (Id, Value) SELECT rowid, Value FROM User"))
            << "WITHOUT ROWID";
        // Needs an SQLite built with FTS5. The expected words stop before the closing quote, so
        // they fit any reported name that begins with Notes.
        QTest::newRow("virtual table")
            << QStringList{QStringLiteral("CREATE VIRTUAL TABLE Notes USING fts5(x)")}
            << "виртуальная таблица «Notes";
        // Without PRIMARY KEY this is an ordinary column that hides the real rowid: "WHERE rowid =
        // 3" would then compare its stored values, which need not be unique.
        QTest::newRow("column named rowid")
            << rebuilt(QStringLiteral("User"),
                       QStringLiteral("CREATE TABLE T (rowid INTEGER, Value INTEGER)"),
                       QStringLiteral("INSERT INTO T (rowid, Value) SELECT rowid, Value FROM User"))
            << "столбец rowid";
        // The insert names only the other two columns, because SQLite accepts no value for a
        // generated one. FieldVal would read as 2 in every row and could not be updated.
        QTest::newRow("generated column")
            << rebuilt(
                   QStringLiteral("Fields"),
                   QStringLiteral("CREATE TABLE T (FieldNum INTEGER, FieldComment TEXT, "
                                  "FieldVal INTEGER GENERATED ALWAYS AS (2))"),
                   QStringLiteral(
                       "INSERT INTO T (FieldNum, FieldComment) SELECT FieldNum, FieldComment FROM Fields"))
            << "столбец FieldVal таблицы Fields вычисляется";
        // The counterpart of the refusals above: extra tables and columns that do nothing by
        // themselves are let through.
        QTest::newRow("further plain table and columns")
            << QStringList{QStringLiteral("CREATE TABLE Notes (Text TEXT)"),
                           QStringLiteral("ALTER TABLE User ADD COLUMN Remark TEXT DEFAULT 'x'")}
            << "";

        // Rows found by their keys.
        QTest::newRow("two profile rows")
            << QStringList{Profile, Profile} << "несколько профилей (строк в таблице Profile: 2)";
        // The single profile may lie under any rowid; the check must not look for it in row 1
        // only.
        QTest::newRow("profile in rowid 7")
            << QStringList{Profile, QStringLiteral("UPDATE Profile SET rowid = 7")} << "";
        // Row 2 becomes a second field 1, so field 2 is missing as well; the message must still
        // speak of the duplicate.
        QTest::newRow("FieldNum twice")
            << QStringList{QStringLiteral("UPDATE Fields SET FieldNum = 1 WHERE FieldNum = 2")}
            << "поле 1 записано в таблице Fields несколько раз (2)";
        // With two rows gone the message names the lowest missing number, 17, and gives the count,
        // 2 of 80.
        QTest::newRow("FieldNum missing")
            << QStringList{QStringLiteral("DELETE FROM Fields WHERE FieldNum IN (17, 40)")}
            << "нет строки поля 17 (недостаёт строк: 2 из 80)";
        // One past the last valid number, 80.
        QTest::newRow("FieldNum 81") << QStringList{QStringLiteral("INSERT INTO Fields VALUES (81, 0, '')")}
                                     << "номером поля 81";
        // An INTEGER column in SQLite keeps text it cannot convert, so the word is really stored
        // and must be shown quoted in the message.
        QTest::newRow("FieldNum as text") << QStringList{QStringLiteral("UPDATE Fields SET FieldNum = 'пять' "
                                                                        "WHERE FieldNum = 5")}
                                          << "номером поля 'пять'";
        QTest::newRow("FieldNum NULL")
            << QStringList{QStringLiteral("UPDATE Fields SET FieldNum = NULL WHERE FieldNum = 5")}
            << "номером поля NULL";
        // With the rows inserted backwards, rowid 1 holds field 80. The file passes because fields
        // are found by FieldNum, not by their place. SELECT * fills T by position, so its columns
        // must stand in the order of Fields.
        QTest::newRow("fields in reverse order")
            << rebuilt(QStringLiteral("Fields"),
                       QStringLiteral("CREATE TABLE T (FieldNum INTEGER, FieldVal INTEGER, "
                                      "FieldComment TEXT)"),
                       QStringLiteral("INSERT INTO T SELECT * FROM Fields ORDER BY FieldNum DESC"))
            << "";

        // Ratings are 0, 1 or 2 and nothing else.
        QTest::newRow("rating 2.7") << QStringList{QStringLiteral(
                                           "UPDATE User SET Value = 2.7 WHERE rowid = 3")}
                                    << "оценка «2.7»";
        QTest::newRow("rating 3") << QStringList{QStringLiteral("UPDATE User SET Value = 3 WHERE rowid = 3")}
                                  << "оценка «3»";
        QTest::newRow("rating -1") << QStringList{QStringLiteral(
                                          "UPDATE User SET Value = -1 WHERE rowid = 3")}
                                   << "оценка «-1»";
        QTest::newRow("rating as text")
            << QStringList{QStringLiteral("UPDATE User SET Value = 'два' WHERE rowid = 3")}
            << "оценка «'два'»";
        // NULL is the unrated state, so a file with no rating at all passes.
        QTest::newRow("rating NULL") << QStringList{QStringLiteral("UPDATE User SET Value = NULL")} << "";
        // Value has no declared type here, so SQLite keeps 2.0 as a REAL; an INTEGER column would
        // have turned it into 2. A REAL without a fraction is still a valid rating, unlike 2.7
        // above.
        QTest::newRow("whole REAL rating")
            << rebuilt(QStringLiteral("User"), QStringLiteral("CREATE TABLE T (Value)"),
                       QStringLiteral("INSERT INTO T (rowid, Value) SELECT rowid, 2.0 FROM User"))
            << "";

        // Dates written on other machines.
        QTest::newRow("English dates")
            << QStringList{QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', "
                                          "'1 Feb 2024', 'd', 'e', '4/3/19')")}
            << "";
    }

    void schemaAndRows()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, refusal);
        const QString path = templateCopy();
        runSql(path, statements);
        // Taken after runSql, which changes the file itself, so that the comparison at the end
        // covers the check alone.
        const QByteArray before = bytesOf(path);

        AssessmentFileCheck check(path, DateFormat);
        const bool passed = check.run();
        if (refusal.isEmpty()) {
            QVERIFY2(passed, qPrintable(check.problem()));
        } else {
            QVERIFY(!passed);
            QVERIFY2(check.problem().contains(refusal), qPrintable(check.problem()));
            QVERIFY2(check.problem().contains(QDir::toNativeSeparators(path)), qPrintable(check.problem()));
        }
        // Holds for files that pass as well as for refused ones: without a hot journal the check
        // changes no byte and keeps no recovery copy.
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(check.recoveryCopy(), QString());
    }

    // The usual limit for one file name is 255 bytes. 247 + 8 = 255 just fits, 248 + 8 = 256 is
    // the first length that does not, and 255 is the longest name the file itself can have.
    void longNames_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("247 bytes: room for the journal") << 247;
        QTest::newRow("248 bytes") << 248;
        QTest::newRow("255 bytes") << 255;
    }

    // A name that leaves no room for its journal ("-journal", 8 bytes more) is read as any other;
    // for writing it is refused with that reason, never with a journal that is not there.
    void longNames()
    {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        // Four bytes go to ".tlv" and each 'a' is one byte, so 247 gives 243 letters and the
        // suffix. A Cyrillic letter would take two bytes in UTF-8 and break the sum.
        const QString name = QString(bytes - 4, QLatin1Char('a')) + QStringLiteral(".tlv");
        const QString path = QDir(dir.path()).filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        // QFile::copy carries over the permissions of the source. Setting them here leaves the
        // length of the name as the only thing that can decide the check for writing.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AssessmentFileCheck reading(path, DateFormat, nullptr, AssessmentFileCheck::Access::ReadOnly);
        QVERIFY2(reading.run(), qPrintable(reading.problem()));
        AssessmentFileCheck writing(path, DateFormat);
        if (bytes + 8 <= 255) {
            QVERIFY2(writing.run(), qPrintable(writing.problem()));
            return;
        }
        QVERIFY(!writing.run());
        QVERIFY2(writing.problem().contains(QStringLiteral("слишком длинное")) &&
                     !writing.problem().contains(QStringLiteral("не журнал")),
                 qPrintable(writing.problem()));
    }

    // The refusal of a rating names the skill in the questionnaire's words.
    void refusedRatingNamesTheSkill()
    {
        // A questionnaire with one skill, in rowid 3. The rowids of Skills and User correspond, so
        // rating 3 has a text to be named by and rating 4 has none.
        const QString content = m_dir.filePath(QStringLiteral("Talvenor.db"));
        runSql(content, {QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, "
                                        "Next TEXT, NoJump TEXT, Previous TEXT)"),
                         QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                                        "Skill INTEGER, Text TEXT)"),
                         QStringLiteral("INSERT INTO Questions (rowid, QUID) VALUES (1, '1')"),
                         QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, Text) "
                                        "VALUES (3, '1', 1, 1, 1, 'Тянется к игрушке')")});
        ContentStore questionnaire;
        questionnaire.connect(content);
        const QString path = templateCopy();
        // Both ratings are bad, and the message is expected to name the one in row 3.
        runSql(path, {QStringLiteral("UPDATE User SET Value = 2.7 WHERE rowid = 3"),
                      QStringLiteral("UPDATE User SET Value = 5 WHERE rowid = 4")});

        AssessmentFileCheck named(path, DateFormat, &questionnaire);
        QVERIFY(!named.run());
        QVERIFY2(named.problem().contains(QStringLiteral("навыка «Тянется к игрушке» (номер 3)")) &&
                     named.problem().contains(QStringLiteral("«2.7»")),
                 qPrintable(named.problem()));

        // With row 3 valid again, row 4 is the only bad one left. The questionnaire has no skill
        // for it, so the message falls back to the number.
        runSql(path, {QStringLiteral("UPDATE User SET Value = 0 WHERE rowid = 3")});
        AssessmentFileCheck unknown(path, DateFormat, &questionnaire);
        QVERIFY(!unknown.run());
        QVERIFY2(unknown.problem().contains(QStringLiteral("навыка с номером 4")),
                 qPrintable(unknown.problem()));
    }

    void walIsRefusedAndLeftAlone_data()
    {
        QTest::addColumn<bool>("walBeside");
        QTest::newRow("file in WAL mode") << false;
        QTest::newRow("WAL journal beside a file in rollback mode") << true;
    }

    void walIsRefusedAndLeftAlone()
    {
        QFETCH(bool, walBeside);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("child.tlv"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        if (walBeside) {
            // Another file's WAL with a commit in it, as a copy would bring it along.
            const QString other = dir.filePath(QStringLiteral("other.tlv"));
            // Copied before the switch to WAL, so the header of child.tlv stays in rollback mode
            // and only the journal placed beside it is foreign.
            QVERIFY(QFile::copy(path, other));
            const QString name = QStringLiteral("wal-writer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(other);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
                // Without automatic checkpoints the commit stays in the -wal file instead of being
                // moved into the database.
                QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
                QVERIFY(query.exec(QStringLiteral("UPDATE Fields SET FieldComment = 'чужой ребёнок'")));
                // Must happen while the connection is open: closing the last connection
                // checkpoints the WAL and deletes it, leaving nothing to copy.
                QVERIFY(QFile::copy(other + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            // Leaves only child.tlv and its -wal in the folder, so the listings below are about
            // the checked file.
            for (const QString& file : entries(dir.path()))
                if (file.startsWith(QLatin1String("other")))
                    QVERIFY(QFile::remove(dir.filePath(file)));
        } else {
            // The mode is stored in the file header and outlasts the connection, so the file stays
            // in WAL mode even with no -wal file beside it.
            runSql(path, {QStringLiteral("PRAGMA journal_mode=WAL")});
        }
        const QStringList filesBefore = entries(dir.path());
        const QByteArray fileBefore = bytesOf(path);
        const QByteArray walBefore = bytesOf(path + QStringLiteral("-wal"));

        AssessmentFileCheck check(path, DateFormat);
        QVERIFY(!check.run());
        QVERIFY2(check.problem().contains(QStringLiteral("WAL")) &&
                     check.problem().contains(QDir::toNativeSeparators(path)),
                 qPrintable(check.problem()));
        // Opening a WAL database normally creates -wal and -shm files; an unchanged listing shows
        // that the check left none behind.
        QCOMPARE(entries(dir.path()), filesBefore);
        QCOMPARE(bytesOf(path), fileBefore);
        QCOMPARE(bytesOf(path + QStringLiteral("-wal")), walBefore);
    }

    // Before a hot journal is played back, the file and the journal are copied as they were,
    // owner-only, under names of their own; the assessor is told where they lie.
    void hotJournalIsKeptBeforeItIsPlayedBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("child.tlv"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        // The committed state that must come back after each crash.
        runSql(path, {QStringLiteral("UPDATE Fields SET FieldComment = 'сохранено' WHERE FieldNum = 1")});

        QStringList copies;
        // Two rounds, because the second crash meets the copy kept by the first and must get the
        // next number.
        for (int crash = 1; crash <= 2; ++crash) {
            // Each comment would become 1200 random hex digits (600 bytes, two digits each), so no
            // remains of this write can be taken for the committed text.
            BadAssessmentFiles::cutOffMidWrite(
                path, {}, {QStringLiteral("UPDATE Fields SET FieldComment = hex(randomblob(600))")});
            // Both are read before the check, which plays the journal back and so changes the file
            // and removes the journal.
            const QByteArray file = bytesOf(path);
            const QByteArray journal = bytesOf(path + QStringLiteral("-journal"));
            QVERIFY(!journal.isEmpty());

            AssessmentFileCheck check(path, DateFormat);
            QVERIFY2(check.run(), qPrintable(check.problem()));
            const QString copy = AssessmentFileCheck::recoveryCopyName(path, crash);
            QCOMPARE(check.recoveryCopy(), copy);
            // SQLite looks for a journal under the database's name plus "-journal", so the copy is
            // usable only if its journal is named after the copy, not after the original.
            QCOMPARE(check.recoveryJournalCopy(), copy + QStringLiteral("-journal"));
            QCOMPARE(bytesOf(copy), file);
            QCOMPARE(bytesOf(copy + QStringLiteral("-journal")), journal);
            QCOMPARE(modeOf(copy), 0600);
            QCOMPARE(modeOf(copy + QStringLiteral("-journal")), 0600);
            for (const QString& named : {path, copy, copy + QStringLiteral("-journal")})
                QVERIFY2(check.recoveryNotice().contains(QDir::toNativeSeparators(named)),
                         qPrintable(check.recoveryNotice()));
            copies << copy;

            // Played back: the cut-off write is gone, the last committed state is there.
            QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
            QCOMPARE(
                scalar(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 1")).toString(),
                QStringLiteral("сохранено"));
        }
        // The first copy is still there, not overwritten by the second.
        QCOMPARE(copies.size(), 2);
        QVERIFY(copies[0] != copies[1]);
        QVERIFY(QFile::exists(copies[0]));

        // The copy opens as the file did: SQLite finds its journal under the copy's name.
        QCOMPARE(scalar(copies[0], QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 1"))
                     .toString(),
                 QStringLiteral("сохранено"));
    }

    // A journal whose writer is still at work is no crash: nothing is copied or played back.
    void journalOfALiveWriterIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("child.tlv"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        const QString name = QStringLiteral("live-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Takes SQLite's reserved lock, which others can still read beside. While it is held
            // the journal does not count as hot; after a crash the lock is gone and the same
            // journal would.
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(
                query.exec(QStringLiteral("UPDATE Fields SET FieldComment = 'пишется' WHERE FieldNum = 2")));
            QVERIFY(QFile::exists(path + QStringLiteral("-journal")));

            AssessmentFileCheck check(path, DateFormat);
            QVERIFY2(check.run(), qPrintable(check.problem()));
            QCOMPARE(check.recoveryCopy(), QString());
            QCOMPARE(check.recoveryNotice(), QString());
            // The exact listing rules out a recovery copy under any name and shows that the
            // journal is still in its place.
            QCOMPARE(entries(dir.path()),
                     (QStringList{QStringLiteral("child.tlv"), QStringLiteral("child.tlv-journal")}));

            // The writer can still commit, so the check has neither kept a lock nor disturbed the
            // journal.
            QVERIFY(query.exec(QStringLiteral("COMMIT")));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // Read over a new connection after the writer has closed, so the value comes from the file
        // and not from the writer's cache.
        QCOMPARE(
            scalar(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 2")).toString(),
            QStringLiteral("пишется"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestFileCheck)
#include "tst_filecheck.moc"
